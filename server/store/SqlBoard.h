#pragma once

#include "server/store/SqlConnection.h"
#include "server/store/Store.h"

#include <string>

// One leaderboard over SQL. Its scores live in a table with a player column; a second table counts
// the scope's players by bucket of score, so a rank adds up buckets and counts the rows of one
// bucket instead of every better row. A read (rows, total, the player's own row) is one statement.
//
// Board order is the score, then the player id in the same direction, so both the order and its
// reverse are one index (scope, score, player) read forwards or backwards, and a row value marks a
// row's place in it.
struct SqlBoardShape {
    std::string table;      // the scores, one row a player: "daily_results"
    std::string score;      // "best_ms"
    std::string scope;      // the column of both tables that the scope parameter ($1) tests: "day"
    std::string scopeTest;  // how: "=" or ">="
    bool lowFirst = true;   // lowest score first (times), or highest (streaks)
    std::string counts;     // players by bucket: "daily_buckets"
    std::string bucket;     // its bucket column
    int64_t bucketWidth = 1; // scores per bucket; 1 means the bucket is the score itself
};

class SqlBoard {
  public:
    explicit SqlBoard(const SqlBoardShape& shape);

    StoreBoardPage Read(SqlConnection& sql, int64_t scope, const StoreBoardRead& read) const;

  private:
    std::string _page;   // from the from-th row
    std::string _around; // centred on the player's own row
};
