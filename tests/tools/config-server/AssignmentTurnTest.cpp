// The assignment turn goes on across rereads of the variants file and across restarts.
#include "tools/config-server/AssignmentTurn.h"
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tools/config-server/VariantStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<int32_t> Assign(VariantStore& store, int players) {
    std::vector<int32_t> ids;
    for (int i = 0; i < players; ++i) {
        auto choice = store.Choose(0);
        ids.push_back(choice ? choice->id : -1);
    }
    return ids;
}

const char* THREE_VARIANTS =
    R"({"variants": {"1": {"A": 1}, "2": {"A": 2}, "3": {"A": 3}}, "assign": [1, 2, 3]})";

TEST(AssignmentTurn, GoesOnAcrossRereadsAndRestarts) {
    TempDirectory dir;
    const std::string variants = dir.File("variants.json");
    const std::string turn = VariantStore::DefaultTurnPath(variants);
    WriteText(variants, THREE_VARIANTS);
    {
        VariantStore store(variants, turn);
        EXPECT_EQ(Assign(store, 2), (std::vector<int32_t>{1, 2}));
        // An edit that changes a parameter, seen at the next request: the turn does not start over.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WriteText(variants,
                  R"({"variants": {"1": {"A": 10}, "2": {"A": 2}, "3": {"A": 3}}, "assign": [1, 2, 3]})");
        auto next = store.Choose(0);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->id, 3);
        EXPECT_EQ(Assign(store, 1), std::vector<int32_t>{1});
        EXPECT_EQ(store.Choose(0)->params.at("A"), 2) << "the edit was read";
    }
    // A restart over the same turn file.
    VariantStore restarted(variants, turn);
    EXPECT_EQ(Assign(restarted, 3), (std::vector<int32_t>{3, 1, 2}));
    // Players who have a variant do not move the turn.
    EXPECT_EQ(restarted.Choose(1)->id, 1);
    EXPECT_EQ(Assign(restarted, 1), std::vector<int32_t>{3});
    EXPECT_FALSE(std::filesystem::exists(turn + ".tmp"));
}

TEST(AssignmentTurn, ADamagedOrMissingTurnFileStartsAtZeroAndIsReplaced) {
    TempDirectory dir;
    const std::string path = dir.File("variants.json.turn");
    struct Case {
        const char* content; // null: no file
        uint64_t count;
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
        std::filesystem::remove(path);
        if (c.content) WriteText(path, c.content);
        AssignmentTurn turn(path);
        EXPECT_EQ(turn.Count(), c.count) << (c.content ? c.content : "(none)");
        EXPECT_EQ(turn.Take(), c.count);
        AssignmentTurn again(path);
        EXPECT_EQ(again.Count(), c.count + 1) << "saved after each player";
    }
}

TEST(AssignmentTurn, AnUnwritablePlaceKeepsTheTurnInMemory) {
    TempDirectory dir;
    // A directory where the file's temporary copy would go: the save fails, the turn goes on.
    const std::string path = dir.File("turn");
    std::filesystem::create_directory(path + ".tmp");
    AssignmentTurn turn(path);
    EXPECT_EQ(turn.Take(), 0u);
    EXPECT_EQ(turn.Take(), 1u);
    EXPECT_EQ(turn.Count(), 2u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
