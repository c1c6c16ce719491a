#include "server/store/SqlBoard.h"

#include <algorithm>

namespace {

// The statements' text, made once from the board's shape. Every value comes as a parameter:
// $1 the scope, $2 the player ("" for none), then the window's sizes.
struct Sql {
    const SqlBoardShape& shape;

    std::string Scope(const char* alias) const {
        return std::string(alias) + "." + shape.scope + " " + shape.scopeTest + " $1";
    }
    std::string Order(const std::string& score, const std::string& player, bool reverse) const {
        const char* direction = shape.lowFirst != reverse ? " ASC" : " DESC";
        return score + direction + ", " + player + direction;
    }
    std::string Scores() const {
        return "SELECT d.player, d." + shape.score + " AS score FROM " + shape.table + " d WHERE " +
               Scope("d");
    }
    std::string Bucket(const std::string& score) const {
        return shape.bucketWidth > 1 ? score + " / " + std::to_string(shape.bucketWidth) : score;
    }
    // The players of buckets wholly better than a score's (a sum over the counts).
    std::string BucketsBefore(const std::string& score) const {
        return "CAST(coalesce(sum(CASE WHEN c." + shape.bucket + (shape.lowFirst ? " < " : " > ") +
               Bucket(score) + " THEN c.players ELSE 0 END), 0) AS BIGINT)";
    }
    // The better rows in the score's own bucket (none when a bucket is one score).
    std::string InBucketBefore(const std::string& score) const {
        if (shape.bucketWidth <= 1) return "";
        const std::string width = std::to_string(shape.bucketWidth);
        const std::string column = "r." + shape.score;
        const std::string range =
            shape.lowFirst ? column + " >= " + Bucket(score) + " * " + width + " AND " + column + " < " + score
                           : column + " > " + score + " AND " + column + " < (" + Bucket(score) + " + 1) * " + width;
        return " + (SELECT count(*) FROM " + shape.table + " r WHERE " + Scope("r") + " AND " + range + ")";
    }
    // After the window (win: player, score, pos in board order) and the player's own row (own):
    // the tally row (part 0: total and the better counts of the window's first two scores and of
    // the player's), the window's rows (part 1) and the player's row (part 2).
    std::string Tail() const {
        const std::string first = "(SELECT score FROM first_score)";
        const std::string second = "(SELECT score FROM second_score)";
        const std::string own = "(SELECT score FROM own)";
        return ", first_score AS (SELECT w.score FROM win w ORDER BY w.pos LIMIT 1), "
               "second_score AS (SELECT " +
               std::string(shape.lowFirst ? "min" : "max") + "(w.score) AS score FROM win w WHERE w.score" +
               (shape.lowFirst ? " > " : " < ") + first +
               "), "
               "tally AS (SELECT CAST(coalesce(sum(c.players), 0) AS BIGINT) AS total, " +
               BucketsBefore(first) + " AS before_first, " + BucketsBefore(second) + " AS before_second, " +
               BucketsBefore(own) + " AS before_own FROM " + shape.counts + " c WHERE " + Scope("c") +
               ") "
               "SELECT 0 AS part, 0 AS pos, '' AS player, '' AS name, t.total AS score, t.before_first" +
               InBucketBefore(first) + " AS before_first, t.before_second" + InBucketBefore(second) +
               " AS before_second, t.before_own" + InBucketBefore(own) +
               " AS before_own FROM tally t "
               "UNION ALL SELECT 1, w.pos, w.player, p.name, w.score, 0, 0, 0 FROM win w "
               "JOIN players p ON p.id = w.player "
               "UNION ALL SELECT 2, 0, o.player, p.name, o.score, 0, 0, 0 FROM own o "
               "JOIN players p ON p.id = o.player "
               "ORDER BY 1, 2";
    }
    std::string Own() const { return "WITH own AS (" + Scores() + " AND d.player = $2)"; }

    // $3 rows from offset $4.
    std::string Page() const {
        return Own() + ", win AS (SELECT d.player, d.score, row_number() OVER (ORDER BY " +
               Order("d.score", "d.player", false) + ") AS pos FROM (" + Scores() + " ORDER BY " +
               Order("d." + shape.score, "d.player", false) + " LIMIT $3 OFFSET $4) d)" + Tail();
    }
    // Up to $3 rows before the player's and $4 from it; the window keeps $6 rows, centred ($5
    // before) unless the board ends on one side. Both sides walk the index from the player's row.
    std::string Around() const {
        const std::string key = "(d." + shape.score + ", d.player)";
        const std::string ownKey = "((SELECT score FROM own), $2)";
        return Own() + ", up AS (" + Scores() + " AND " + key + (shape.lowFirst ? " < " : " > ") + ownKey +
               " ORDER BY " + Order("d." + shape.score, "d.player", true) +
               " LIMIT $3), "
               "down AS (" +
               Scores() + " AND " + key + (shape.lowFirst ? " >= " : " <= ") + ownKey + " ORDER BY " +
               Order("d." + shape.score, "d.player", false) +
               " LIMIT $4), "
               "take AS (SELECT CASE WHEN t.available < t.wanted THEN t.available ELSE t.wanted END AS n "
               "FROM (SELECT (SELECT count(*) FROM up) AS available, CASE WHEN $5 > $6 - (SELECT count(*) "
               "FROM down) THEN $5 ELSE $6 - (SELECT count(*) FROM down) END AS wanted) t), "
               "win AS (SELECT u.player, u.score, -u.n AS pos FROM (SELECT player, score, row_number() OVER "
               "(ORDER BY " +
               Order("score", "player", true) +
               ") AS n FROM up) u WHERE u.n <= (SELECT n FROM take) "
               "UNION ALL SELECT w.player, w.score, w.n - 1 AS pos FROM (SELECT player, score, row_number() "
               "OVER (ORDER BY " +
               Order("score", "player", false) + ") AS n FROM down) w WHERE w.n <= $6 - (SELECT n FROM take))" +
               Tail();
    }
};

StoreBoardRow RowOf(const SqlRow& row) {
    StoreBoardRow out;
    out.player = row.Text(2);
    out.name = row.Text(3);
    out.score = row.Integer(4);
    return out;
}

} // namespace

SqlBoard::SqlBoard(const SqlBoardShape& shape) {
    const Sql sql{shape};
    _page = sql.Page();
    _around = sql.Around();
}

StoreBoardPage SqlBoard::Read(SqlConnection& sql, int64_t scope, const StoreBoardRead& read) const {
    const int64_t count = std::max<int64_t>(read.count, 0);
    const SqlRows rows =
        read.around ? sql.Exec(_around, {scope, read.player, std::max<int64_t>(count - 1, 0), count, count / 2, count})
                    : sql.Exec(_page, {scope, read.player, count, std::max<int64_t>(read.from - 1, 0)});
    StoreBoardPage page;
    const SqlRow& tally = rows.at(0);
    page.total = tally.Integer(4);
    const int64_t beforeFirst = tally.Integer(5), beforeSecond = tally.Integer(6), beforeOwn = tally.Integer(7);
    // A rank is 1 plus the better rows. The window is a run of the board, so past its first two
    // scores each new score's better rows are the second's plus the window's rows in between.
    size_t secondAt = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const SqlRow& row = rows[i];
        StoreBoardRow out = RowOf(row);
        if (row.Integer(0) == 2) {
            out.rank = 1 + beforeOwn;
            page.me = std::move(out);
            continue;
        }
        if (page.rows.empty() || out.score == page.rows.front().score) {
            out.rank = 1 + beforeFirst;
        } else if (out.score == page.rows.back().score) {
            out.rank = page.rows.back().rank;
        } else {
            if (secondAt == 0) secondAt = page.rows.size();
            out.rank = 1 + beforeSecond + static_cast<int64_t>(page.rows.size() - secondAt);
        }
        page.rows.push_back(std::move(out));
    }
    return page;
}
