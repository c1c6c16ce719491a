/*
 * Compares the daily and streak boards of both engines with a plain sort held in memory. The first
 * two tests keep a map of expected best scores, change it in step with the store, and pass
 * ExpectBoard a SortedBoard of the map and a lambda that reads the store. A change made on one
 * side only makes the next comparison fail. The other two tests look at the counts behind the
 * ranks: one sends a player's results from several sessions at once, the other fills a version 3
 * database by hand and opens it with the current schema.
 */
#include "tests/server/store/StoreFixture.h"

#include "server/store/SchemaText.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <tuple>

namespace {

// The base class depends on Engine, so the tests have to reach store, engine and Player through
// this->.
template <typename Engine> class StoreBoardTest : public StoreFixture<Engine> {};
TYPED_TEST_SUITE(StoreBoardTest, StoreEngines, StoreEngineNames);

using Ranked = std::vector<std::tuple<int64_t, std::string, int64_t>>; // rank, player, score

// Keeps just the compared fields, so that store rows and the expected slices are of one type and
// can be compared whole.
Ranked Rows(const std::vector<StoreBoardRow>& rows) {
    Ranked out;
    for (const StoreBoardRow& row : rows)
        out.emplace_back(row.rank, row.player, row.score);
    return out;
}

// A board as a plain sort of its scores gives it: by score, ties by player id in the same
// direction; a rank is 1 plus the better scores.
struct SortedBoard {
    // Pairs compare by score and then by player. Reversing the whole list for a highest-first
    // board also turns the ties around: a and c, both with 3, are listed as c, a.
    SortedBoard(const std::map<std::string, int64_t>& scores, bool lowestFirst) : lowFirst(lowestFirst) {
        for (const auto& [player, score] : scores)
            order.emplace_back(score, player);
        std::sort(order.begin(), order.end());
        if (!lowFirst) std::reverse(order.begin(), order.end());
    }
    int64_t Size() const { return static_cast<int64_t>(order.size()); }
    // Counts the strictly better scores, so ties share a rank and the next rank is skipped. Lowest
    // first, 59,500, 61,000, 61,000 and 130,000 get ranks 1, 2, 2 and 4.
    int64_t RankOf(int64_t score) const {
        return 1 + std::count_if(order.begin(), order.end(), [&](const auto& row) {
                   return lowFirst ? row.first < score : row.first > score;
               });
    }
    // start counts from 0 and must not be negative. The end is cut at the board's size, so a start
    // at or past the end gives no rows.
    Ranked Slice(int64_t start, int64_t size) const {
        Ranked out;
        for (int64_t i = start; i < std::min(Size(), start + size); ++i)
            out.emplace_back(RankOf(order[i].first), order[i].second, order[i].first);
        return out;
    }
    // count rows holding the player's, centred on it unless the board ends first.
    Ranked Window(const std::string& player, int64_t count) const {
        // The player has to be on the board. For an unknown one the search ends at Size() and the
        // window would be the last rows of the board.
        const int64_t at =
            std::find_if(order.begin(), order.end(), [&](const auto& row) { return row.second == player; }) -
            order.begin();
        // Limiting the size first keeps Size() - size at 0 or above, which clamp needs for its
        // upper bound. With 14 rows, index 13 and count 4, the start 13 - 2 = 11 is pulled back to
        // 10, giving rows 10 to 13. In mid-board an even count puts the extra row above: index 5
        // starts at 3 and ends at 6.
        const int64_t size = std::min(count, Size());
        return Slice(std::clamp(at - count / 2, int64_t{0}, Size() - size), size);
    }

    bool lowFirst;
    // The score comes first so that the pair's own ordering is the board's ordering.
    std::vector<std::pair<int64_t, std::string>> order;
};

// Every page and every window of a board, and every player's own row, against its sort.
template <typename ReadBoard> void ExpectBoard(const SortedBoard& sorted, ReadBoard read) {
    const int64_t size = sorted.Size();
    // Goes one past the last row, where the page must be empty while the total stays complete.
    for (int64_t from = 1; from <= size + 1; ++from) {
        for (int32_t count : {1, 3, static_cast<int32_t>(size)}) {
            SCOPED_TRACE("from " + std::to_string(from) + " count " + std::to_string(count));
            const StoreBoardPage page = read({"", false, from, count});
            EXPECT_EQ(page.total, size);
            EXPECT_EQ(Rows(page.rows), sorted.Slice(from - 1, count));
            EXPECT_FALSE(page.me);
        }
    }
    for (const auto& [score, player] : sorted.order) {
        // Even counts check the uneven split around the player, and size + 2 asks for more rows
        // than exist, which must give the whole board.
        for (int32_t count : {1, 2, 3, 4, 7, static_cast<int32_t>(size) + 2}) {
            SCOPED_TRACE(player + " around, count " + std::to_string(count));
            const StoreBoardPage page = read({player, true, 1, count});
            EXPECT_EQ(page.total, size);
            EXPECT_EQ(Rows(page.rows), sorted.Window(player, count));
            ASSERT_TRUE(page.me);
            EXPECT_EQ(page.me->rank, sorted.RankOf(score));
        }
        // The page shows only the top two rows, yet the player's own row has to come with it even
        // when it lies far below them.
        const StoreBoardPage top = read({player, false, 1, 2});
        ASSERT_TRUE(top.me) << player;
        EXPECT_EQ(top.me->rank, sorted.RankOf(score)) << player;
        EXPECT_EQ(top.me->score, score) << player;
    }
}

TYPED_TEST(StoreBoardTest, EveryPageAndWindowOfADayIsItsSortWithTiesAcrossSecondsAndMinutes) {
    // Ties inside a second, across the end of a second and of a minute, and times improved from
    // one minute into another.
    const std::vector<std::pair<std::string, std::vector<int64_t>>> submits = {
        {"a", {5'000}},   {"b", {5'000}},           {"c", {59'000}},          {"d", {59'999}},
        {"e", {59'999}},  {"f", {60'000}},          {"g", {60'000}},          {"h", {60'000}},
        {"i", {60'001}},  {"j", {61'000}},          {"k", {125'000, 59'999}}, {"l", {119'999}},
        {"m", {120'000}}, {"n", {120'000, 60'500}},
    };
    std::map<std::string, int64_t> best;
    for (const auto& [player, times] : submits) {
        this->Player(player);
        for (int64_t time : times)
            this->store->SubmitDaily(30, player, time, "[]", 1);
        // Each list of times falls, so the last one is also the best: k ends at 59,999 and n at
        // 60,500.
        best[player] = times.back();
    }
    this->Player("other");
    this->store->SubmitDaily(31, "other", 1'000, "[]", 1); // another day's board
    auto read = [&](const StoreBoardRead& query) { return this->store->DailyBoard(30, query); };
    ExpectBoard(SortedBoard(best, true), read);
    // 59,500 is behind 5,000 twice and 59,000 once, hence rank 4, and ahead of d, e and k at
    // 59,999.
    EXPECT_EQ(this->store->SubmitDaily(30, "n", 59'500, "[]", 2).rank, 4) << "after a, b and c";

    // A player leaving takes their counts along.
    best["n"] = 59'500;
    // k once stood at 125,000 and later moved to 59,999, so its deletion must take it out of the
    // place it moved to. A count left behind would shift the ranks checked next.
    for (const char* gone : {"c", "k"}) {
        this->store->DeletePlayer(gone);
        best.erase(gone);
    }
    ExpectBoard(SortedBoard(best, true), read);
    // A deleted player has no own row, and a window centred on them is empty rather than falling
    // back to the top of the board.
    EXPECT_FALSE(read({"k", true, 1, 5}).me);
    EXPECT_TRUE(read({"k", true, 1, 5}).rows.empty());
}

TYPED_TEST(StoreBoardTest, TheStreakBoardRanksBestStreaksAfterBrokenAndJoinedRuns) {
    // The days are listed in the order they are sent, which is not always ascending: f sends 14
    // before 13, and 13 then joins 12 and 14 into a run of 3.
    struct Days {
        std::string player;
        std::vector<int64_t> days;
        int32_t current, best; // after the last day
    } players[] = {
        {"a", {10, 11, 12, 14}, 1, 3},     // broken: the best stays
        {"b", {10, 11}, 2, 2},             //
        {"c", {12, 13, 14}, 3, 3},         //
        {"d", {14}, 1, 1},                 //
        {"e", {10, 11, 12, 13, 15}, 1, 4}, // broken after the longest
        {"f", {12, 14, 13}, 3, 3},         // a late day joins two runs
        {"g", {13, 14}, 2, 2},             //
    };
    std::map<std::string, int64_t> best;
    for (const Days& entry : players) {
        this->Player(entry.player);
        // Overwritten by each submit, so the checks after the loop see the answer to the last day
        // sent.
        StoreDailyOutcome outcome;
        for (int64_t day : entry.days)
            outcome = this->store->SubmitDaily(day, entry.player, 5'000, "[]", 1);
        EXPECT_EQ(outcome.streak, entry.current) << entry.player;
        EXPECT_EQ(outcome.bestStreak, entry.best) << entry.player;
        best[entry.player] = entry.best;
    }
    auto read = [&](const StoreBoardRead& query) { return this->store->StreakBoard(query); };
    ExpectBoard(SortedBoard(best, false), read);

    // b's run goes on to 3 and d's starts again: only b moves up.
    this->store->SubmitDaily(12, "b", 5'000, "[]", 1);
    // Day 15 is missing between d's 14 and 16, so d begins a new run of 1 and the best stays 1.
    // Day 12 extends b's 10 and 11 to 3.
    this->store->SubmitDaily(16, "d", 5'000, "[]", 1);
    best["b"] = 3;
    this->store->DeletePlayer("e");
    best.erase("e");
    ExpectBoard(SortedBoard(best, false), read);
    // A count of 0 asks for no rows but still for the player's own. With e and its 4 gone, b's 3
    // shares the top with a, c and f.
    EXPECT_EQ(read({"b", false, 1, 0}).me->rank, 1);
}

// Checks that simultaneous submits lose no day of a run and leave no stale count. q has a single
// day, as a second entry that p must overtake.
TYPED_TEST(StoreBoardTest, ResultsOfOnePlayerArrivingTogetherKeepTheStreakAndItsCountExact) {
    this->Player("p");
    this->Player("q");
    this->store->SubmitDaily(1, "q", 5'000, "[]", 1);
    // Four sessions send twelve days of one player at once, out of order.
    constexpr int SESSIONS = 4, DAYS = 12;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int i = 0; i < SESSIONS; ++i) {
        threads.emplace_back([&, i] {
            try {
                auto session = this->engine.Session();
                // Session 0 sends days 12, 8, 4, session 1 sends 11, 7, 3, and so on, so together
                // they cover 1 to 12 once. No session holds two neighbouring days, so each join of
                // a run involves days sent by different sessions.
                for (int day = DAYS - i; day >= 1; day -= SESSIONS)
                    session->SubmitDaily(day, "p", 5'000, "[]", 1);
            } catch (const std::exception&) {
                // An exception that left the thread function would end the whole program, so it is
                // counted here and checked after the joins.
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(failures, 0);
    ASSERT_TRUE(this->store->StreakRow("p"));
    EXPECT_EQ(this->store->StreakRow("p")->score, DAYS);
    EXPECT_EQ(this->store->StreakRow("p")->rank, 1);
    EXPECT_EQ(this->store->StreakRow("q")->rank, 2);
    EXPECT_EQ(this->store->StreakTotal(), 2);
    // p passes through shorter best runs on the way to 12. Their counts must sum to zero and drop
    // out of the HAVING, which leaves one row for q's 1 and one for p's 12.
    SqlRows counts = this->engine.Raw()->Exec(
        "SELECT best_run, sum(players) FROM streak_counts GROUP BY best_run HAVING sum(players) <> 0 "
        "ORDER BY best_run",
        {});
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].Integer(0), DAYS);
    EXPECT_EQ(counts[1].Integer(1), 1) << "the player's old best runs are counted out";
}

TYPED_TEST(StoreBoardTest, ADatabaseOfVersion3GainsItsBoardCountsWithItsData) {
    const std::string schema =
        this->store->Kind() == std::string("sqlite") ? SQLITE_SCHEMA : POSTGRESQL_SCHEMA;
    const auto versions = SqlStore::Versions(schema);
    // The test needs at least one version after the third, or opening the database would have
    // nothing to migrate.
    ASSERT_GE(versions.size(), 4u);
    // The fixture has already brought its own database to the latest version, so a new one is
    // needed. this->store was opened before the reset, which is why the checks below use a new
    // session.
    this->engine.Reset();
    std::string third;
    // Versions count from 1 and the vector from 0. The header line is written before each script
    // so that the joined text can be split into versions again.
    for (int32_t version = 1; version <= 3; ++version)
        third += "-- version " + std::to_string(version) + "\n" + versions[version - 1].second;
    { SqlStore before(this->engine.Raw(), third); }
    // The rows a version 3 server kept: results with their per-second counts, and streaks.
    auto raw = this->engine.Raw();
    raw->Exec("INSERT INTO players (id, name, variant, created_ms, seen_ms) VALUES ('a', 'A', 0, 0, 0), "
              "('b', 'B', 0, 0, 0), ('c', 'C', 0, 0, 0), ('d', 'D', 0, 0, 0)",
              {});
    raw->Exec("INSERT INTO daily_results (day, player, best_ms, moves, submitted_ms) VALUES "
              "(9, 'a', 59500, '[]', 0), (9, 'b', 61000, '[]', 0), (9, 'c', 61000, '[]', 0), "
              "(9, 'd', 130000, '[]', 0)",
              {});
    // A bucket is the whole second of the best time: 59,500 falls in 59, both 61,000 in 61, and
    // 130,000 in 130. These raw inserts bypass the store, so the counts have to be kept in line
    // with the results by hand.
    raw->Exec("INSERT INTO daily_buckets (day, bucket, players) VALUES (9, 59, 1), (9, 61, 2), (9, 130, 1)",
              {});
    raw->Exec("INSERT INTO streaks (player, current_run, best_run, last_day) VALUES ('a', 1, 3, 9), "
              "('b', 2, 2, 9), ('c', 1, 1, 9), ('d', 1, 3, 9)",
              {});

    // Opening the session runs the migration, so the rows above had to be in place first.
    auto current = this->engine.Session();
    EXPECT_EQ(current->SchemaVersion(), static_cast<int32_t>(versions.size()));
    EXPECT_EQ(current->DailyTotal(9), 4);
    EXPECT_EQ(Rows(current->DailyRows(9, 1, 4)),
              (Ranked{{1, "a", 59'500}, {2, "b", 61'000}, {2, "c", 61'000}, {4, "d", 130'000}}));
    EXPECT_EQ(current->StreakTotal(), 4);
    // The best runs are a 3, d 3, b 2 and c 1. The tie at the top makes b third.
    const std::map<std::string, int64_t> streakRanks = {{"a", 1}, {"b", 3}, {"c", 4}, {"d", 1}};
    for (const auto& [player, rank] : streakRanks)
        EXPECT_EQ(current->StreakRow(player)->rank, rank) << player;

    // Results after the migration move the counts it made.
    EXPECT_EQ(current->SubmitDaily(9, "d", 60'500, "[]", 1).rank, 2);
    // d went from 130,000 to 60,500 and passed both players at 61,000, so b drops from rank 2 to
    // 3.
    EXPECT_EQ(current->DailyRow(9, "b")->rank, 3);
    // b was stored with a run of 2 that ended on day 9, so day 10 makes it 3 and ties b with a and
    // d. c stays fourth behind three better runs.
    EXPECT_EQ(current->SubmitDaily(10, "b", 5'000, "[]", 1).bestStreak, 3);
    EXPECT_EQ(current->StreakRow("b")->rank, 1);
    EXPECT_EQ(current->StreakRow("c")->rank, 4);
    EXPECT_EQ(current->StreakTotal(), 4);
}

} // namespace
