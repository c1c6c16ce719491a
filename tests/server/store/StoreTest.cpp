/*
 * Runs the whole store interface against both engines: migration, players, link codes, saves,
 * boards, streaks, achievements, counters and events. The fixture gives each test a fresh database
 * with one open session. Tests about concurrency open further sessions on it, and tests that need
 * old schemas or plain SQL use a raw connection. Times and expiries are passed in as numbers, so
 * expected results do not depend on the clock.
 */
#include "tests/server/store/StoreFixture.h"

#include "server/store/SchemaText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace {

template <typename Engine> class StoreTest : public StoreFixture<Engine> {};
TYPED_TEST_SUITE(StoreTest, StoreEngines, StoreEngineNames);

TYPED_TEST(StoreTest, SessionsOpeningTogetherMigrateOnceAndANewerSchemaIsRefused) {
    // The schema text differs by engine, and its number of versions is taken as the latest
    // version, so the test needs no change when a version is added.
    const int32_t latest = static_cast<int32_t>(
        SqlStore::Versions(this->store->Kind() == std::string("sqlite") ? SQLITE_SCHEMA : POSTGRESQL_SCHEMA)
            .size());
    EXPECT_EQ(this->store->SchemaVersion(), latest);
    // Four more sessions at once on the same database: none applies a version twice (a table
    // created twice would throw), all end on the same version.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            try {
                // Each thread opens its own session, since opening one is what runs the migration.
                // An exception is counted because leaving a thread with one would end the program.
                if (this->engine.Session()->SchemaVersion() != latest) ++failures;
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    auto raw = this->engine.Raw();
    // One row is kept for each applied version, so a version applied twice would show here as a
    // higher count.
    EXPECT_EQ(raw->Exec("SELECT count(*) FROM schema_version", {}).at(0).Integer(0), latest);
    // Marks the database as one version ahead of the schema this build knows. A session opened on
    // it must throw instead of working on tables it does not understand.
    raw->Exec("INSERT INTO schema_version (version) VALUES ($1)", {latest + 1});
    EXPECT_THROW(this->engine.Session(), SqlError);
}

TYPED_TEST(StoreTest, ADatabaseOfAnEarlierVersionIsBroughtUpToDateWithItsData) {
    const std::string schema =
        this->store->Kind() == std::string("sqlite") ? SQLITE_SCHEMA : POSTGRESQL_SCHEMA;
    const auto versions = SqlStore::Versions(schema);
    ASSERT_GE(versions.size(), 2u);
    // A fresh database on the first version only, with results in it.
    this->engine.Reset();
    { SqlStore first(this->engine.Raw(), "-- version 1\n" + versions[0].second); }
    auto raw = this->engine.Raw();
    raw->Exec("INSERT INTO players (id, name, variant, created_ms, seen_ms) VALUES ('a', 'A', 0, 0, 0), "
              "('b', 'B', 0, 0, 0)",
              {});
    // Only players and results are inserted, with no counts, so the ranks below depend on the
    // migration deriving them from the results. The times lie in different seconds, 4 and 3.
    raw->Exec("INSERT INTO daily_results (day, player, best_ms, moves, submitted_ms) VALUES (9, 'a', 4500, "
              "'[]', 0), "
              "(9, 'b', 3999, '[]', 0)",
              {});
    auto current = this->engine.Session();
    EXPECT_EQ(current->SchemaVersion(), static_cast<int32_t>(versions.size()));
    EXPECT_EQ(current->DailyTotal(9), 2);
    EXPECT_EQ(current->DailyRow(9, "a")->rank, 2);
    // 3,000 moves a ahead of b's 3,999. b then has to drop to 2, which shows that counts made by
    // the migration are also updated by later submits.
    EXPECT_EQ(current->SubmitDaily(9, "a", 3000, "[]", 1).rank, 1);
    EXPECT_EQ(current->DailyRow(9, "b")->rank, 2);
}

TYPED_TEST(StoreTest, PlayersAreFoundByTokenAndDeletingOneRemovesEverythingOfTheirs) {
    this->Player("p1");
    this->Player("p2");
    StorePlayer again;
    again.id = "p1";
    again.name = "other";
    EXPECT_FALSE(this->store->CreatePlayer(again, "hash-again")) << "an id is never given twice";
    // A refused creation must leave nothing behind: its token hash may not lead to the existing
    // p1.
    EXPECT_FALSE(this->store->PlayerByToken("hash-again"));

    StorePlayer keyed;
    keyed.id = "p3";
    keyed.name = "Keyed";
    ASSERT_TRUE(this->store->CreatePlayer(keyed, "hash-p3", "key-1"));
    // The id and the token hash are new here, so only the repeated creation key can cause the
    // refusal.
    keyed.id = "p4";
    EXPECT_FALSE(this->store->CreatePlayer(keyed, "hash-p4", "key-1")) << "a creation key makes one player";
    EXPECT_FALSE(this->store->PlayerByToken("hash-p4"));
    EXPECT_EQ(this->store->PlayerOfCreationKey("key-1"), "p3");
    // Deleting the player also removes the creation key, which would otherwise still name a player
    // that is gone.
    this->store->DeletePlayer("p3");
    EXPECT_FALSE(this->store->PlayerOfCreationKey("key-1"));

    // A second token for the same player. The first one keeps working, as the lookup by hash-p1
    // further down shows.
    this->store->AddDevice("p1", "hash-second", 2000);
    this->store->SetName("p1", "Brave Otter 12");
    auto found = this->store->PlayerByToken("hash-second");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "p1");
    EXPECT_EQ(found->name, "Brave Otter 12");
    EXPECT_EQ(found->variant, 2);
    this->store->TouchPlayer("p1", 5000);
    this->store->TouchPlayer("p1", 4000); // never backwards
    EXPECT_EQ(this->store->PlayerByToken("hash-p1")->seenMs, 5000);

    // Both players get the same kinds of data, so a delete that forgot to filter by player would
    // show up in what p2 has left.
    for (const char* id : {"p1", "p2"}) {
        ASSERT_EQ(this->store->PutSave(id, "main", 0, this->Save("bytes"), 5).outcome,
                  StoreSaveWrite::Outcome::WRITTEN);
        this->store->SubmitDaily(100, id, 5000, "[]", 1);
        this->store->MergeAchievements(id, {{"lessons", 2, 0}});
        this->store->PutLinkCode(std::string("code-") + id, id, 10'000, 1);
        this->store->AddEvents({{1, 1, id, "s", "b", "level_start", "{}", "{}"}});
    }
    this->store->DeletePlayer("p1");
    EXPECT_FALSE(this->store->PlayerByToken("hash-p1"));
    EXPECT_FALSE(this->store->PlayerByToken("hash-second"));
    EXPECT_FALSE(this->store->GetSave("p1", "main"));
    EXPECT_TRUE(this->store->SaveVersions("p1", "main").empty());
    EXPECT_FALSE(this->store->DailyRow(100, "p1"));
    EXPECT_FALSE(this->store->StreakRow("p1"));
    EXPECT_TRUE(this->store->Achievements("p1").empty());
    // The code runs until 10,000 and is asked for at 2, so it is missing because of the deletion
    // and not because it expired.
    EXPECT_FALSE(this->store->TakeLinkCode("code-p1", 2));
    // One event was added for each player, and only p2's may remain.
    EXPECT_EQ(this->store->EventCount(), 1);
    // The other player keeps everything.
    EXPECT_TRUE(this->store->GetSave("p2", "main"));
    EXPECT_EQ(this->store->DailyTotal(100), 1);
    EXPECT_EQ(this->store->TakeLinkCode("code-p2", 2), "p2");
}

TYPED_TEST(StoreTest, ALinkCodeServesOnceAndOnlyWhileAlive) {
    this->Player("p1");
    // The arguments are the code, the player, the expiry and the present time. Taking a code
    // passes the present time too, and a code is alive only while that is below the expiry: 999
    // works and 1,000 does not.
    this->store->PutLinkCode("first", "p1", 1000, 0);
    this->store->PutLinkCode("second", "p1", 1000, 0); // replaces the first
    EXPECT_FALSE(this->store->TakeLinkCode("first", 10));
    EXPECT_FALSE(this->store->TakeLinkCode("second", 1000)) << "dead at its expiry";
    this->store->PutLinkCode("third", "p1", 1000, 0);
    EXPECT_EQ(this->store->TakeLinkCode("third", 999), "p1");
    EXPECT_FALSE(this->store->TakeLinkCode("third", 999)) << "single use";
}

TYPED_TEST(StoreTest, SaveWritesNameTheVersionTheyReplaceAndKeepTheLastFive) {
    using Outcome = StoreSaveWrite::Outcome;
    this->Player("p1");
    // Eight bytes with zeros at both ends and one that is not valid UTF-8. The length is explicit
    // because the text would otherwise stop at its first zero.
    const std::string binary("\0\xff\x01zero\0", 8);
    // The 0 says that no save is expected to exist yet, and the 5 is the number of versions to
    // keep.
    StoreSaveWrite created = this->store->PutSave("p1", "main", 0, this->Save(binary), 5);
    ASSERT_EQ(created.outcome, Outcome::WRITTEN);
    EXPECT_EQ(created.stored->version, 1);
    auto read = this->store->GetSave("p1", "main");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, binary) << "bytes come back exactly, zeros included";
    EXPECT_EQ(read->playTime, 10);

    // Creating again, or naming an old version, is stale and answers the stored copy.
    StoreSaveWrite stale = this->store->PutSave("p1", "main", 0, this->Save("other"), 5);
    EXPECT_EQ(stale.outcome, Outcome::STALE);
    ASSERT_TRUE(stale.stored);
    EXPECT_EQ(stale.stored->bytes, binary);
    // A version ahead of the stored 1 is refused just like an old one; only an exact match may
    // replace the save.
    EXPECT_EQ(this->store->PutSave("p1", "main", 7, this->Save("other"), 5).outcome, Outcome::STALE);
    // Naming a version of a save that does not exist is stale too, but there is no stored copy to
    // answer with, and the refused write must not create one.
    StoreSaveWrite none = this->store->PutSave("p1", "absent", 3, this->Save("x"), 5);
    EXPECT_EQ(none.outcome, Outcome::STALE);
    EXPECT_FALSE(none.stored);
    EXPECT_FALSE(this->store->GetSave("p1", "absent"));

    // A retried write of the stored bytes succeeds, whatever version it names.
    StoreSaveWrite retried = this->store->PutSave("p1", "main", 0, this->Save(binary), 5);
    // The fixture derives the digest from the bytes, so equal bytes have equal digests and the
    // write is recognised as a repeat. It uses up no version, which lets the loop below start from
    // 1.
    EXPECT_EQ(retried.outcome, Outcome::UNCHANGED);
    EXPECT_EQ(retried.stored->version, 1);

    for (int64_t version = 1; version <= 7; ++version) {
        StoreSaveWrite next =
            this->store->PutSave("p1", "main", version, this->Save("v" + std::to_string(version)), 5);
        ASSERT_EQ(next.outcome, Outcome::WRITTEN) << version;
        EXPECT_EQ(next.stored->version, version + 1);
    }
    // The loop wrote "v1" to "v7" as versions 2 to 8 on top of version 1. Keeping five of these
    // eight leaves 4 to 8, and version 8 holds "v7".
    EXPECT_EQ(this->store->SaveVersions("p1", "main"), (std::vector<int64_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(this->store->GetSave("p1", "main")->bytes, "v7");
}

TYPED_TEST(StoreTest, OfTwoSessionsWritingTheSameVersionExactlyOneWins) {
    this->Player("p1");
    ASSERT_EQ(this->store->PutSave("p1", "main", 0, this->Save("base"), 5).outcome,
              StoreSaveWrite::Outcome::WRITTEN);
    constexpr int WRITERS = 4;
    // The sessions are opened before the threads start, so the threads compete over the write
    // itself and not over opening a connection.
    std::vector<std::unique_ptr<Store>> sessions;
    for (int i = 0; i < WRITERS; ++i)
        sessions.push_back(this->engine.Session());
    std::atomic<int> written = 0, stale = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < WRITERS; ++i) {
        threads.emplace_back([&, i] {
            auto outcome =
                sessions[i]->PutSave("p1", "main", 1, this->Save("writer" + std::to_string(i)), 5).outcome;
            // The conditional picks one of the two counters and the increment applies to that one.
            // Each writer sends different bytes, because a loser sending the winner's bytes would
            // be answered as unchanged rather than stale.
            ++(outcome == StoreSaveWrite::Outcome::WRITTEN ? written : stale);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(written, 1);
    EXPECT_EQ(stale, WRITERS - 1);
    // Starting from version 1, a single accepted write gives exactly 2.
    EXPECT_EQ(this->store->GetSave("p1", "main")->version, 2);
}

TYPED_TEST(StoreTest, DailyResultsKeepTheBestTimeAndRankTiesTogether) {
    for (const char* id : {"a", "b", "c", "d", "e"})
        this->Player(id);
    EXPECT_EQ(this->store->SubmitDaily(10, "a", 9000, "[1]", 1).rank, 1);
    // A slower time is answered with the kept best of 9,000 and does not replace it.
    StoreDailyOutcome slower = this->store->SubmitDaily(10, "a", 9500, "[2]", 2);
    EXPECT_FALSE(slower.improved);
    EXPECT_EQ(slower.bestMs, 9000);
    this->store->SubmitDaily(10, "b", 7000, "[]", 3);
    this->store->SubmitDaily(10, "c", 9000, "[]", 4);
    this->store->SubmitDaily(10, "d", 8000, "[]", 5);
    StoreDailyOutcome last = this->store->SubmitDaily(10, "e", 9000, "[]", 6);
    // Only 7,000 and 8,000 are better, so e ranks third together with a and c, although it is the
    // fifth row.
    EXPECT_EQ(last.rank, 3);
    EXPECT_EQ(last.of, 5);
    this->store->SubmitDaily(11, "e", 1000, "[]", 7); // another day's board

    // b 7000 (1), d 8000 (2), a c e 9000 (3)
    auto rank = [](const std::vector<StoreBoardRow>& rows) {
        std::vector<std::pair<int64_t, std::string>> out;
        for (const auto& row : rows)
            out.emplace_back(row.rank, row.player);
        return out;
    };
    using Ranks = std::vector<std::pair<int64_t, std::string>>;
    EXPECT_EQ(this->store->DailyTotal(10), 5);
    EXPECT_EQ(rank(this->store->DailyRows(10, 1, 20)),
              (Ranks{{1, "b"}, {2, "d"}, {3, "a"}, {3, "c"}, {3, "e"}}));
    // The first argument after the day is a row position and not a rank: rows 4 and 5 are c and e,
    // both of rank 3.
    EXPECT_EQ(rank(this->store->DailyRows(10, 4, 2)), (Ranks{{3, "c"}, {3, "e"}}));
    EXPECT_TRUE(this->store->DailyRows(10, 6, 2).empty());
    EXPECT_EQ(this->store->DailyRows(10, 1, 1).at(0).name, "Name b");
    EXPECT_EQ(rank(this->store->DailyAround(10, "d", 3)), (Ranks{{1, "b"}, {2, "d"}, {3, "a"}}));
    EXPECT_EQ(rank(this->store->DailyAround(10, "b", 3)), (Ranks{{1, "b"}, {2, "d"}, {3, "a"}}))
        << "at the top, the window runs on below";
    EXPECT_EQ(rank(this->store->DailyAround(10, "e", 3)), (Ranks{{3, "a"}, {3, "c"}, {3, "e"}}))
        << "at the bottom, the window reaches up";
    // With an even count the extra row is taken from above, so two rows around c are a and c.
    EXPECT_EQ(rank(this->store->DailyAround(10, "c", 2)), (Ranks{{3, "a"}, {3, "c"}}));
    // a exists and day 11 has a result from e, but a has none on that day, so there is nothing to
    // centre on.
    EXPECT_TRUE(this->store->DailyAround(11, "a", 5).empty());
    EXPECT_EQ(this->store->DailyRow(10, "c")->rank, 3);
    EXPECT_EQ(this->store->DailyRow(10, "c")->score, 9000);
}

TYPED_TEST(StoreTest, RanksStayExactAsTimesImproveAcrossSecondsAndPlayersLeave) {
    // Times around whole seconds, improved in random order: every rank, window and total is what a
    // plain sort of the best times gives.
    std::mt19937 random(11);
    // Holds only players who have submitted. A fixed seed makes the sequence the same on each run,
    // so a failure can be repeated.
    std::map<std::string, int64_t> best;
    for (int i = 0; i < 30; ++i)
        this->Player("p" + std::to_string(i));
    for (int round = 0; round < 120; ++round) {
        const std::string id = "p" + std::to_string(random() % 30);
        const int64_t time = 900 + static_cast<int64_t>(random() % 2300); // 0.9 s to 3.2 s
        this->store->SubmitDaily(5, id, time, "[]", 1);
        // Mirrors the store's rule of keeping the lower time.
        best[id] = best.count(id) ? std::min(best[id], time) : time;
    }
    // The store is changed before the map, because erasing the entry would take away the id that
    // the call reads.
    this->store->DeletePlayer(best.begin()->first);
    best.erase(best.begin());
    ASSERT_EQ(this->store->DailyTotal(5), static_cast<int64_t>(best.size()));
    std::vector<std::pair<int64_t, std::string>> sorted;
    for (const auto& [id, time] : best)
        sorted.emplace_back(time, id);
    // Pairs order by time and then by id as text, where p10 comes before p2. The store has to
    // break ties the same way for the row comparison below.
    std::sort(sorted.begin(), sorted.end());
    auto rankOf = [&](int64_t time) {
        return 1 + std::count_if(sorted.begin(), sorted.end(),
                                 [&](const auto& entry) { return entry.first < time; });
    };
    for (const auto& [id, time] : best) {
        auto row = this->store->DailyRow(5, id);
        ASSERT_TRUE(row) << id;
        EXPECT_EQ(row->rank, rankOf(time)) << id;
    }
    // Rows are counted from 1 and the vector from 0, so row 3 is sorted[2] and result i matches
    // sorted[i + 2].
    auto rows = this->store->DailyRows(5, 3, 10);
    ASSERT_EQ(rows.size(), 10u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].player, sorted[i + 2].second);
        EXPECT_EQ(rows[i].rank, rankOf(sorted[i + 2].first));
    }
    // A player from the middle has at least two rows on each side, so the window of five is not
    // cut by an end of the board and the player stands at index 2.
    const std::string middle = sorted[sorted.size() / 2].second;
    auto around = this->store->DailyAround(5, middle, 5);
    ASSERT_EQ(around.size(), 5u);
    EXPECT_EQ(around[2].player, middle);
    for (const auto& row : around)
        EXPECT_EQ(row.rank, rankOf(row.score));
}

TYPED_TEST(StoreTest, StreaksCountConsecutiveDaysWhateverOrderTheyArrive) {
    this->Player("a");
    this->Player("b");
    // Each step is one submitted day and the run and best expected right after it. The steps build
    // on one another, so their order matters.
    struct Step {
        int64_t day;
        int32_t streak, best;
    } steps[] = {{100, 1, 1},
                 {101, 2, 2},
                 {101, 2, 2},
                 {102, 3, 3},
                 {105, 1, 3},
                 {106, 2, 3},
                 // day 104 sent late (the hour after midnight) joins 104-106
                 {104, 3, 3},
                 {103, 7, 7}};
    // Repeating 101 counts once. After 105 and 106, day 104 makes a run of 3, and day 103 then
    // closes the gap between 100-102 and 104-106, which gives 7.
    for (const Step& step : steps) {
        StoreDailyOutcome outcome = this->store->SubmitDaily(step.day, "a", 5000, "[]", 1);
        EXPECT_EQ(outcome.streak, step.streak) << step.day;
        EXPECT_EQ(outcome.bestStreak, step.best) << step.day;
    }
    this->store->SubmitDaily(200, "b", 5000, "[]", 1);
    EXPECT_EQ(this->store->StreakTotal(), 2);
    auto rows = this->store->StreakRows(1, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].player, "a");
    EXPECT_EQ(rows[0].score, 7);
    EXPECT_EQ(rows[1].rank, 2);
    EXPECT_EQ(this->store->StreakRow("b")->rank, 2);
    // A window of one row is the player's own row, even though b is not at the top.
    EXPECT_EQ(this->store->StreakAround("b", 1).at(0).player, "b");
}

TYPED_TEST(StoreTest, AchievementsOnlyMoveForward) {
    this->Player("p1");
    // The two numbers are the steps and the unlock time, with 0 for not yet unlocked. They are
    // merged separately: steps keep the highest value, while the unlock time keeps the first one
    // set.
    this->store->MergeAchievements("p1", {{"pack_1", 5, 0}, {"lessons", 4, 300}});
    this->store->MergeAchievements("p1", {{"pack_1", 3, 0}, {"lessons", 1, 0}}); // a late batch
    this->store->MergeAchievements("p1", {{"pack_1", 20, 900}, {"lessons", 4, 500}});
    auto list = this->store->Achievements("p1");
    ASSERT_EQ(list.size(), 2u);
    // The list comes back ordered by id, not in the order of the merges.
    EXPECT_EQ(list[0].id, "lessons");
    EXPECT_EQ(list[0].steps, 4);
    EXPECT_EQ(list[0].unlockedMs, 300) << "the first unlock stays";
    EXPECT_EQ(list[1].steps, 20);
    EXPECT_EQ(list[1].unlockedMs, 900);
}

TYPED_TEST(StoreTest, ACounterHandsEveryValueOnceAcrossSessions) {
    constexpr int THREADS = 4, TAKES = 25;
    // Sized before the threads start, so each thread appends only to its own inner vector and the
    // outer one never moves.
    std::vector<std::vector<int64_t>> taken(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] {
            auto session = this->engine.Session();
            for (int k = 0; k < TAKES; ++k)
                taken[i].push_back(session->TakeCounter("variant_turn"));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<int64_t> all;
    for (const auto& values : taken)
        all.insert(values.begin(), values.end());
    // 100 different values with lowest 0 and highest 99 leave no room for a gap or a repeat.
    EXPECT_EQ(all.size(), static_cast<size_t>(THREADS * TAKES));
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), THREADS * TAKES - 1);
    // Counters are separate by name, and a new one starts at 0.
    EXPECT_EQ(this->store->TakeCounter("other"), 0);
}

TYPED_TEST(StoreTest, ARaisedCounterGoesOnFromTheRaisedValueAndNeverBack) {
    // The raised value is the next one to be handed out. After taking 7 the next is 8, so raising
    // to 3 changes nothing, while raising to 20 skips ahead.
    this->store->RaiseCounter("new", 7); // a counter that did not exist yet
    EXPECT_EQ(this->store->TakeCounter("new"), 7);
    this->store->RaiseCounter("new", 3); // below: changes nothing
    EXPECT_EQ(this->store->TakeCounter("new"), 8);
    this->store->RaiseCounter("new", 20);
    EXPECT_EQ(this->store->TakeCounter("new"), 20);
}

TYPED_TEST(StoreTest, EventsAreQueriedWithPlainSql) {
    this->Player("p1");
    std::vector<StoreEvent> events;
    // All four are losses: three on pack1:3 and one on pack1:7.
    const char* levels[] = {"pack1:3", "pack1:3", "pack1:7", "pack1:3"};
    for (const char* level : levels)
        events.push_back({1, 1, "p1", "s1", "0.1", "level_end",
                          std::string(R"({"level_name": ")") + level + R"(", "success": 0})",
                          R"({"ads_config": 2})"});
    // An event without a player is stored as well. As a win on pack1:7 it has to be left out by
    // the success filter, or that level would count two.
    events.push_back(
        {1, 1, "", "s2", "0.1", "level_end", R"({"level_name": "pack1:7", "success": 1})", "{}"});
    this->store->AddEvents(events);
    EXPECT_EQ(this->store->EventCount(), 5);
    // The levels players lose most, as the operator's guide writes it.
    SqlRows rows =
        this->engine.Raw()->Exec("SELECT params->>'level_name' AS level, count(*) AS losses FROM events "
                                 "WHERE name = 'level_end' AND CAST(params->>'success' AS INTEGER) = 0 "
                                 "GROUP BY level ORDER BY losses DESC, level",
                                 {});
    // The query must run unchanged on both engines. It takes JSON members with ->> and casts
    // success to an integer, so the comparison does not depend on the type an engine returns for
    // it.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text(0), "pack1:3");
    EXPECT_EQ(rows[0].Integer(1), 3);
    EXPECT_EQ(rows[1].Text(0), "pack1:7");
}

} // namespace
