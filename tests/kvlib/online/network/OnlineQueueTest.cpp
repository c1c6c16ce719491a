/*
 * Checks a queue of requests that writes its changes to disk, so that a new object on the same
 * path continues where the last one stopped. Load is called first, then Add, Update, Remove and
 * SetVersion report whether the change was stored. Three files beside each other, new, current and
 * previous, let Load find a complete copy after a kill or a damaged write. Serialize and Parse are
 * the text form the files share.
 */
#include "platform/online/OnlineQueue.h"

#include "../../../engine/io/TempDir.h"

#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::testing_support::TempDir;

// Id 0 is a placeholder that Add replaces with the next free number, beginning at 1. The key is
// optional and is what FindKey looks for.
OnlineRecord Record(const std::string& kind, const std::string& body, const std::string& key = "") {
    return OnlineRecord{0, kind, "POST", "/v1/" + kind, body, key, {}, false};
}

TEST(OnlineQueue, EveryChangeIsReadBackByTheNextRun) {
    TempDir dir;
    const std::string path = dir.path() + "/queue.json";
    {
        OnlineQueue queue(path);
        ASSERT_TRUE(queue.Load());
        ASSERT_TRUE(queue.Add(Record("daily", R"({"time_ms":1})")));
        ASSERT_TRUE(queue.Add(Record("achievements", "{}", "ach")));
        ASSERT_TRUE(queue.Add(Record("events", "[]")));
        // Changes the body in place: the record keeps its id and its position behind the daily
        // one.
        ASSERT_TRUE(queue.Update(queue.FindKey("ach")->id, R"({"unlocked":["a"]})"));
        // The front is the daily record, id 1, so ids 2 and 3 remain.
        ASSERT_TRUE(queue.Remove(queue.Front()->id));
        ASSERT_TRUE(queue.SetVersion("save", "\"v3\""));
    }
    OnlineQueue again(path);
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Count(), 2u);
    EXPECT_EQ(again.Front()->kind, "achievements");
    EXPECT_EQ(again.Front()->body, R"({"unlocked":["a"]})");
    EXPECT_EQ(again.Version("save"), "\"v3\"");
    // Ids keep rising across runs, so an answer never matches a newer record.
    ASSERT_TRUE(again.Add(Record("daily", "{}")));
    // Three adds used 1 to 3. The removal of 1 does not free its number, and the counter is stored
    // with the records, so this one gets 4.
    EXPECT_EQ(again.Records().back().id, 4u);
}

TEST(OnlineQueue, AKillBetweenTheRenamesOrADamagedCopyFallsBackToACompleteOne) {
    TempDir dir;
    const std::string path = dir.path() + "/queue.json";
    {
        OnlineQueue queue(path);
        queue.Load();
        ASSERT_TRUE(queue.Add(Record("daily", "first")));
        ASSERT_TRUE(queue.Add(Record("daily", "second")));
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The state of a kill after "current -> previous" and before "new -> current": the newest
    // complete copy is the new one.
    ASSERT_TRUE(files->renameFile(path, dir.path() + "/queue.previous.json"));
    // Three records against two in the previous copy, so the count below tells which file was
    // read. The next id, 4, is one above the highest in use.
    ASSERT_TRUE(files->writeStringToFile(
        OnlineQueue::Serialize({OnlineRecord{1, "daily", "POST", "/v1/daily", "first", "", {}, false},
                                OnlineRecord{2, "daily", "POST", "/v1/daily", "second", "", {}, false},
                                OnlineRecord{3, "daily", "POST", "/v1/daily", "third", "", {}, false}},
                               4, {}),
        dir.path() + "/queue.new.json"));
    OnlineQueue killed(path);
    ASSERT_TRUE(killed.Load());
    EXPECT_EQ(killed.Count(), 3u);

    // A damaged current copy: the previous one is read.
    ASSERT_TRUE(files->removeFile(dir.path() + "/queue.new.json"));
    // Cut off inside a record. With the new copy removed, the previous file and its two records
    // are the last complete state.
    ASSERT_TRUE(files->writeStringToFile("{\"next\": 4, \"records\": [{\"id\": ", path));
    OnlineQueue damaged(path);
    ASSERT_TRUE(damaged.Load());
    EXPECT_EQ(damaged.Count(), 2u);

    // Parse accepts a text whole or not at all. Among the refused are an empty text, a list as the
    // root, a next id given as a string and a negative record id.
    for (const char* text :
         {"", "[]", R"({"next":1,"records":[{"id":1,"kind":"x","method":"POST","path":"/etc","body":""}]})",
          R"({"next":"1","records":[]})", R"({"next":1,"records":[{"id":-1}]})"}) {
        std::vector<OnlineRecord> records;
        uint64_t next = 0;
        std::map<std::string, std::string> versions;
        EXPECT_FALSE(OnlineQueue::Parse(text, records, next, versions)) << text;
    }
}

TEST(OnlineQueue, AnalyticsBatchesAreCappedOldestFirstAndNothingElseIs) {
    TempDir dir;
    OnlineQueue queue(dir.path() + "/queue.json");
    queue.Load();
    ASSERT_TRUE(queue.Add(Record("daily", "kept")));
    // Five more than the cap, so the batches "0" to "4" make room for later ones. Add still
    // succeeds when it drops an old batch.
    for (size_t i = 0; i < OnlineQueue::MAX_EVENT_RECORDS + 5; ++i)
        ASSERT_TRUE(queue.Add(Record("events", std::to_string(i))));
    EXPECT_EQ(queue.Count(), OnlineQueue::MAX_EVENT_RECORDS + 1);
    EXPECT_EQ(queue.Front()->body, "kept");
    // Position 0 is the daily record, which is older than the batches but not counted against
    // their cap; the oldest batch left is "5".
    EXPECT_EQ(queue.Records()[1].body, "5");
}

TEST(OnlineQueue, AFailedWriteKeepsNothingItCouldNotStore) {
    TempDir dir;
    // The parent folder does not exist, so the file cannot be written.
    OnlineQueue queue(dir.path() + "/missing-folder/queue.json");
    queue.Load();
    EXPECT_FALSE(queue.Add(Record("daily", "{}")));
    // The record is taken out of memory again. Otherwise the queue would hold something the caller
    // was told is not stored and the next run would not find.
    EXPECT_EQ(queue.Count(), 0u);
}

} // namespace
