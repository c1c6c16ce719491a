// The assignment turn of the configuration server lives in an embedded store: it goes on across
// rereads of the variants file and restarts, and an earlier program's count file is taken over.
#include "tools/config-server/TurnFileStore.h"

#include "server/store/SqliteStore.h"
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tools/config-server/VariantStore.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The store of a URI that TurnFileStore answered.
std::unique_ptr<Store> Open(const std::string& uri) {
    EXPECT_EQ(uri.rfind("sqlite:", 0), 0u) << uri;
    return std::make_unique<SqliteStore>(uri.substr(7));
}

VariantStore::TurnSource TurnOf(Store& store) {
    return [&store] { return static_cast<uint64_t>(store.TakeCounter(VariantStore::TURN_COUNTER)); };
}

std::vector<int32_t> Assign(VariantStore& variants, Store& store, int players) {
    std::vector<int32_t> ids;
    for (int i = 0; i < players; ++i) {
        auto choice = variants.Choose(0, TurnOf(store));
        ids.push_back(choice ? choice->id : -1);
    }
    return ids;
}

const char* THREE_VARIANTS =
    R"({"variants": {"1": {"A": 1}, "2": {"A": 2}, "3": {"A": 3}}, "assign": [1, 2, 3]})";

TEST(TurnFileStore, TheTurnGoesOnAcrossRereadsAndRestarts) {
    TempDirectory dir;
    const std::string variantsPath = dir.File("variants.json");
    const std::string turn = dir.File("variants.json.turn");
    WriteText(variantsPath, THREE_VARIANTS);
    {
        VariantStore variants(variantsPath);
        auto store = Open(TurnFileStore(turn));
        EXPECT_EQ(Assign(variants, *store, 2), (std::vector<int32_t>{1, 2}));
        // An edit that changes a parameter, seen at the next request: the turn does not start over.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WriteText(variantsPath,
                  R"({"variants": {"1": {"A": 10}, "2": {"A": 2}, "3": {"A": 3}}, "assign": [1, 2, 3]})");
        auto next = variants.Choose(0, TurnOf(*store));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->id, 3);
        EXPECT_EQ(Assign(variants, *store, 1), std::vector<int32_t>{1});
        EXPECT_EQ(variants.Choose(0, TurnOf(*store))->params.at("A"), 2) << "the edit was read";
    }
    // A restart over the same file.
    VariantStore restarted(variantsPath);
    auto store = Open(TurnFileStore(turn));
    EXPECT_EQ(Assign(restarted, *store, 3), (std::vector<int32_t>{3, 1, 2}));
    // Players who have a variant do not move the turn.
    EXPECT_EQ(restarted.Choose(1, TurnOf(*store))->id, 1);
    EXPECT_EQ(Assign(restarted, *store, 1), std::vector<int32_t>{3});
}

TEST(TurnFileStore, AnEarlierCountFileIsTakenOverAtItsCount) {
    TempDirectory dir;
    const std::string path = dir.File("variants.json.turn");
    struct Case {
        const char* content; // null: no file
        int64_t count;
    };
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"7\n", 7},
        {"7", 7},
        {"x7\n", 0},
        {"-3\n", 0},
        {"99999999999999999999999\n", 0},
        {"12 13\n", 0},
    };
    for (const Case& c : cases) {
        const char* name = c.content ? c.content : "(none)";
        std::filesystem::remove(path);
        if (c.content) WriteText(path, c.content);
        const std::string uri = TurnFileStore(path);
        EXPECT_EQ(uri, "sqlite:" + path) << name;
        EXPECT_EQ(Open(uri)->TakeCounter(VariantStore::TURN_COUNTER), c.count) << name;
        // Taken over once: the store goes on, it is not made again from the count.
        EXPECT_EQ(Open(TurnFileStore(path))->TakeCounter(VariantStore::TURN_COUNTER), c.count + 1) << name;
        EXPECT_FALSE(std::filesystem::exists(path + ".new")) << name;
    }
}

TEST(TurnFileStore, ProcessesStartingTogetherTakeTheCountOverOnce) {
    TempDirectory dir;
    const std::string path = dir.File("turn");
    WriteText(path, "5\n");
    // Each opens the file as a starting process would and hands out a turn at once: a second
    // takeover after the first turn would hand out 5 again.
    constexpr int STARTS = 6;
    std::mutex mutex;
    std::multiset<int64_t> taken;
    std::vector<std::thread> starts;
    for (int i = 0; i < STARTS; ++i) {
        starts.emplace_back([&] {
            const int64_t turn = Open(TurnFileStore(path))->TakeCounter(VariantStore::TURN_COUNTER);
            std::lock_guard<std::mutex> lock(mutex);
            taken.insert(turn);
        });
    }
    for (std::thread& start : starts)
        start.join();
    EXPECT_EQ(taken, (std::multiset<int64_t>{5, 6, 7, 8, 9, 10}));
}

TEST(TurnFileStore, APlaceThatCannotHoldAStoreKeepsTheTurnInMemory) {
    TempDirectory dir;
    // A directory where the file would go, and a large file that is neither a count nor a store
    // (left as it is: it is somebody's).
    std::filesystem::create_directory(dir.File("directory"));
    const std::string foreign(4096, 'x');
    WriteText(dir.File("foreign"), foreign);
    for (const char* name : {"directory", "foreign"}) {
        engine::LogCapture log;
        const std::string uri = TurnFileStore(dir.File(name));
        EXPECT_NE(uri, "sqlite:" + dir.File(name)) << name;
        EXPECT_TRUE(log.contains("it is kept in memory")) << name;
        auto store = Open(uri);
        auto second = Open(uri);
        EXPECT_EQ(store->TakeCounter(VariantStore::TURN_COUNTER), 0) << name;
        EXPECT_EQ(second->TakeCounter(VariantStore::TURN_COUNTER), 1)
            << "one turn for the process's sessions";
    }
    // An empty path asks for memory: nothing to log.
    engine::LogCapture log;
    EXPECT_EQ(Open(TurnFileStore(""))->TakeCounter(VariantStore::TURN_COUNTER), 0);
    EXPECT_EQ(log.text(), "");
    std::ifstream kept(dir.File("foreign"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), foreign);
}

} // namespace
