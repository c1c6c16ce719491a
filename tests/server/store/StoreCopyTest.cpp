/*
 * Fills an embedded store with something in each kind of table, copies it into an empty PostgreSQL
 * store, and compares the two table by table. Afterwards it uses the copy through the normal
 * calls, to show that tokens, saves, ranks, codes and counters still work there.
 */
#include "tests/server/store/StoreEngines.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreCopy, AnEmbeddedStoreMovesToPostgresWhole) {
    SqliteEngine sqlite;
    PgEngine postgres;
    QUARN_PREPARE_ENGINE(sqlite);
    QUARN_PREPARE_ENGINE(postgres);
    auto from = sqlite.Session();
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end: four raw bytes and six characters make 10.
    const std::string binary("\0\x01\xff\x80 bytes", 10);
    for (int i = 0; i < 3; ++i) {
        const std::string id = "p" + std::to_string(i);
        StorePlayer player{id, "Name " + std::to_string(i), i, 100, 200};
        ASSERT_TRUE(from->CreatePlayer(player, "hash-" + id));
        StoreSave save;
        save.bytes = binary + id;
        save.sha256 = "sha-" + id;
        save.description = "Pack 2";
        ASSERT_EQ(from->PutSave(id, "main", 0, save, 5).outcome, StoreSaveWrite::Outcome::WRITTEN);
        // The times are 30,000, 30,700 and 31,400, so two players share second 30 and one is in
        // 31. This decides the bucket count in the expected total.
        from->SubmitDaily(20'000, id, 30'000 + i * 700, "[\"del 0\"]", 1);
        from->MergeAchievements(id, {{"lessons", 2, 0}, {"quick", 0, 77}});
        from->AddEvents({{1, 2, id, "s", "b", "level_end", R"({"level_name":"pack1:3","success":0})", "{}"}});
    }
    from->AddDevice("p0", "hash-second", 300);
    from->PutLinkCode("code", "p1", 9'999, 1);
    // Two takes hand out 0 and 1, so the copy has to continue with 2.
    from->TakeCounter("variant_turn");
    from->TakeCounter("variant_turn");

    auto to = postgres.Session();
    // players, devices, codes, saves, history, results, buckets (30 s twice, 31 s), minutes (all in the
    // first), streaks, streak counts (three of 1), achievements, events, counters
    EXPECT_EQ(CopyStore(*from, *to), 3 + 4 + 1 + 3 + 3 + 3 + 2 + 1 + 3 + 1 + 6 + 3 + 1);
    for (const std::string& table : Store::Tables()) {
        std::vector<Store::Row> source, copy;
        from->ExportRows(table, [&](const Store::Row& row) { source.push_back(row); });
        to->ExportRows(table, [&](const Store::Row& row) { copy.push_back(row); });
        if (table == "events") {
            EXPECT_EQ(source.size(), copy.size()); // JSON comes back in PostgreSQL's own spacing
        } else {
            EXPECT_EQ(source, copy) << table;
        }
    }
    EXPECT_EQ(to->PlayerByToken("hash-second")->id, "p0");
    EXPECT_EQ(to->GetSave("p2", "main")->bytes, binary + "p2");
    EXPECT_EQ(to->DailyRow(20'000, "p1")->rank, 2);
    EXPECT_EQ(to->TakeCounter("variant_turn"), 2) << "the turn goes on where it was";
    EXPECT_EQ(to->TakeLinkCode("code", 2), "p1");
    EXPECT_THROW(CopyStore(*from, *to), SqlError) << "a store that holds data is not copied into";
}

} // namespace
