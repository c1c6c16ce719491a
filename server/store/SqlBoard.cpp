#include "server/store/SqlBoard.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The statements' text, made once from the board's shape. Every value comes as a parameter:
// $1 the scope, $2 the player ("" for none), then the sizes of the rows read.
struct Sql {
    const SqlBoardShape& shape;

    std::string Scope(const char* alias) const {
        return std::string(alias) + "." + shape.scope + " " + shape.scopeTest + " $1";
    }
    std::string Order(const std::string& score, const std::string& player, bool reverse) const {
        const char* direction = shape.lowFirst != reverse ? " ASC" : " DESC";
        return score + direction + ", " + player + direction;
    }
    // The scope's rows (d) meeting a condition. The condition comes first: SQLite takes the first
    // of two lower bounds on one column as its index range, and a row's place must be that range.
    std::string Scores(const std::string& condition = "") const {
        return "SELECT d.player, d." + shape.score + " AS score FROM " + shape.table + " d WHERE " +
               (condition.empty() ? "" : condition + " AND ") + Scope("d");
    }
    static std::string Bucket(const std::string& score, int64_t width) {
        return width > 1 ? score + " / " + std::to_string(width) : score;
    }
    // The players of coarsest buckets wholly better than a score's, summed in the tally (c).
    std::string CoarseBefore(const std::string& score) const {
        const SqlBoardCounts& coarse = shape.counts.front();
        return "CAST(coalesce(sum(c.players) FILTER (WHERE c." + coarse.column +
               (shape.lowFirst ? " < " : " > ") + Bucket(score, coarse.width) + "), 0) AS BIGINT)";
    }
    // The better players inside the score's coarse bucket: finer buckets, then the rows of its
    // finest one.
    std::string FinerBefore(const std::string& score) const {
        std::string finer;
        for (size_t i = 1; i < shape.counts.size(); ++i) {
            const SqlBoardCounts &upper = shape.counts[i - 1], &level = shape.counts[i];
            finer += " + (SELECT coalesce(sum(b.players), 0) FROM " + level.table + " b WHERE " + Scope("b") +
                     " AND b." + level.column + " >= " + Bucket(score, upper.width) + " * " +
                     std::to_string(upper.width / level.width) + " AND b." + level.column + " < " +
                     Bucket(score, level.width) + ")";
        }
        const int64_t width = shape.counts.back().width;
        if (width > 1) {
            const std::string column = "r." + shape.score;
            finer += " + (SELECT count(*) FROM " + shape.table + " r WHERE " + Scope("r") + " AND " + column +
                     " >= " + Bucket(score, width) + " * " + std::to_string(width) + " AND " + column +
                     " < " + score + ")";
        }
        return finer;
    }
    // After the rows read (win: player, score; a run of the board) and the player's own row (own):
    // the tally (part 0: the total, and the better rows of the run's first two scores and of the
    // player's), the run in board order (part 1) and the player's row (part 2).
    std::string Tail() const {
        const std::string first = "(SELECT score FROM first_score)";
        const std::string second = "(SELECT score FROM second_score)";
        const std::string own = "(SELECT score FROM own)";
        const std::string best = shape.lowFirst ? "min" : "max";
        return ", first_score AS (SELECT " + best +
               "(w.score) AS score FROM win w), second_score AS (SELECT " + best +
               "(w.score) AS score FROM win w WHERE w.score" + (shape.lowFirst ? " > " : " < ") + first +
               "), tally AS (SELECT CAST(coalesce(sum(c.players), 0) AS BIGINT) AS total, " +
               CoarseBefore(first) + " AS before_first, " + CoarseBefore(second) + " AS before_second, " +
               CoarseBefore(own) + " AS before_own FROM " + shape.counts.front().table + " c WHERE " +
               Scope("c") +
               ") SELECT 0 AS part, '' AS player, '' AS name, t.total AS score, CAST(t.before_first" +
               FinerBefore(first) + " AS BIGINT) AS before_first, CAST(t.before_second" +
               FinerBefore(second) + " AS BIGINT) AS before_second, CAST(t.before_own" + FinerBefore(own) +
               " AS BIGINT) AS before_own FROM tally t "
               // A name looked up row by row keeps the plan an index lookup whatever the sizes.
               "UNION ALL SELECT 1, w.player, (SELECT p.name FROM players p WHERE p.id = w.player), "
               "w.score, 0, 0, 0 FROM win w "
               "UNION ALL SELECT 2, o.player, (SELECT p.name FROM players p WHERE p.id = o.player), "
               "o.score, 0, 0, 0 FROM own o "
               "ORDER BY 1, " +
               Order("4", "2", false);
    }
    std::string Own() const { return "WITH own AS (" + Scores("d.player = $2") + ")"; }

    // $3 rows from offset $4.
    std::string Page() const {
        return Own() + ", win AS (" + Scores() + " ORDER BY " + Order("d." + shape.score, "d.player", false) +
               " LIMIT $3 OFFSET $4)" + Tail();
    }
    // Up to $3 rows before the player's and $4 from it, each side read along the index from the
    // player's row.
    std::string Around() const {
        const std::string key = "(d." + shape.score + ", d.player)";
        const std::string ownKey = "((SELECT score FROM own), $2)";
        return Own() + ", up AS (" + Scores(key + (shape.lowFirst ? " < " : " > ") + ownKey) + " ORDER BY " +
               Order("d." + shape.score, "d.player", true) + " LIMIT $3), down AS (" +
               Scores(key + (shape.lowFirst ? " >= " : " <= ") + ownKey) + " ORDER BY " +
               Order("d." + shape.score, "d.player", false) +
               " LIMIT $4), win AS (SELECT player, score FROM up UNION ALL SELECT player, score FROM down)" +
               Tail();
    }
};

StoreBoardRow RowOf(const SqlRow& row) {
    StoreBoardRow out;
    out.player = row.Text(1);
    out.name = row.Text(2);
    out.score = row.Integer(3);
    return out;
}

} // namespace

SqlBoard::SqlBoard(const SqlBoardShape& shape) {
    if (shape.counts.empty() || (!shape.lowFirst && (shape.counts.size() > 1 || shape.counts[0].width > 1)))
        throw std::logic_error("a board counts its players, and a highest-first one by score");
    const Sql sql{shape};
    _page = sql.Page();
    _around = sql.Around();
}

StoreBoardPage SqlBoard::Read(SqlConnection& sql, int64_t scope, const StoreBoardRead& read) const {
    const int64_t count = std::max<int64_t>(read.count, 0);
    const SqlRows rows =
        read.around ? sql.Exec(_around, {scope, read.player, std::max<int64_t>(count - 1, 0), count})
                    : sql.Exec(_page, {scope, read.player, count, std::max<int64_t>(read.from - 1, 0)});
    StoreBoardPage page;
    const SqlRow& tally = rows.at(0);
    page.total = tally.Integer(3);
    const int64_t beforeFirst = tally.Integer(4), beforeSecond = tally.Integer(5),
                  beforeOwn = tally.Integer(6);
    // A rank is 1 plus the better rows. The rows read are a run of the board, so past its first
    // two scores each new score's better rows are the second's plus the run's rows in between.
    size_t secondAt = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        StoreBoardRow out = RowOf(rows[i]);
        if (rows[i].Integer(0) == 2) {
            out.rank = 1 + beforeOwn;
            page.me = std::move(out);
        } else if (page.rows.empty() || out.score == page.rows.front().score) {
            out.rank = 1 + beforeFirst;
            page.rows.push_back(std::move(out));
        } else if (out.score == page.rows.back().score) {
            out.rank = page.rows.back().rank;
            page.rows.push_back(std::move(out));
        } else {
            if (secondAt == 0) secondAt = page.rows.size();
            out.rank = 1 + beforeSecond + static_cast<int64_t>(page.rows.size() - secondAt);
            page.rows.push_back(std::move(out));
        }
    }
    if (read.around && page.me) {
        // Centred on the player's row, unless the board ends on one side.
        const auto own = std::find_if(page.rows.begin(), page.rows.end(),
                                      [&](const StoreBoardRow& row) { return row.player == read.player; });
        const int64_t above = own - page.rows.begin(), below = page.rows.end() - own;
        const int64_t takeAbove = std::min(above, std::max(count / 2, count - below));
        const int64_t takeBelow = std::min(below, count - takeAbove);
        page.rows = std::vector<StoreBoardRow>(own - takeAbove, own + takeBelow);
    }
    return page;
}
