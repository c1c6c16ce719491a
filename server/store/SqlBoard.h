#pragma once

#include "server/store/SqlConnection.h"
#include "server/store/Store.h"

#include <string>
#include <vector>

// One leaderboard over SQL. Its scores live in a table with a player column; tables of counts
// hold the scope's players by bucket of score, coarsest first, so a rank adds up a few coarse
// buckets, the fine ones of one coarse bucket and the rows of one fine bucket, instead of
// counting every better row. A read (rows, total, the player's own row) is one statement.
//
// Board order is the score, then the player id in the same direction, so both the order and its
// reverse are one index (scope, score, player) read forwards or backwards, and a row value marks a
// row's place in it.
struct SqlBoardCounts {
    std::string table;  // (scope column, column, players): "daily_buckets"
    std::string column; // the bucket: "bucket"
    int64_t width = 1;  // scores a bucket holds: 1000; 1 means the bucket is the score itself
};

struct SqlBoardShape {
    std::string table;     // the scores, one row a player: "daily_results"
    std::string score;     // "best_ms"
    std::string scope;     // the column of every table that the scope parameter ($1) tests: "day"
    std::string scopeTest; // how: "=" or ">="
    bool lowFirst = true;  // lowest score first (times), or highest (streaks)
    // Coarsest first, each width a multiple of the next. A highest-first board counts by score.
    std::vector<SqlBoardCounts> counts;
};

class SqlBoard {
  public:
    explicit SqlBoard(const SqlBoardShape& shape);

    StoreBoardPage Read(SqlConnection& sql, int64_t scope, const StoreBoardRead& read) const;

  private:
    std::string _page;   // from the from-th row
    std::string _around; // centred on the player's own row
};
