// The game from a fresh save directory: the main menu, play, the first tutorial level solved by
// tapping the real buttons, the win popup; then a second run on the same save.
#include "QuarnProcess.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace e2e {
namespace {

// Canvas pixels of the controls on the 128 x 192 canvas, as the interface lays them out.
constexpr const char* PLAY = "80 125";
constexpr const char* INSERTION = "60 84"; // the one mutation button of the insertion lesson
constexpr const char* DOWN = "65 35";      // moves the cursor one gap down
constexpr const char* VALID = "65 117";    // shown only at the taught gap
constexpr const char* LETTER_C = "55 127"; // second of the offered letters T C A G

const Json::Value* findNode(const Json::Value& node, const std::function<bool(const Json::Value&)>& match) {
    if (match(node)) return &node;
    for (const Json::Value& child : node["children"])
        if (const Json::Value* found = findNode(child, match)) return found;
    return nullptr;
}

const Json::Value* findNamed(const Json::Value& node, const std::string& name) {
    return findNode(node, [&](const Json::Value& n) { return n["name"].asString() == name; });
}

Json::Value parse(const std::string& text) {
    Json::Value root;
    std::istringstream in(text);
    std::string errors;
    Json::CharReaderBuilder builder;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

class GameTutorialRun : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* data = std::getenv("QUARN_DATA_DIR");
        if (!data || !std::filesystem::exists(std::string(data) + "/levels"))
            GTEST_SKIP() << "no game data built at " << (data ? data : "(QUARN_DATA_DIR unset)");
        _data = data;
    }

    ProcessResult run(const std::string& script) {
        writeFile(dir.file("script.txt"), script);
        return runQuarn(
            {"--data", _data, "--save-dir", dir.file("save"), "--script", dir.file("script.txt")});
    }

    Json::Value saveRecord() {
        const std::filesystem::path tool = std::filesystem::path(QUARN_BINARY).parent_path() / "quarn-tool";
        const std::string out = dir.file("save.json");
        const std::string command = tool.string() + " save-show " + dir.file("save/qrn.sav") + " > " + out;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return parse(readFile(out));
    }

    TempDir dir;
    std::string _data;
};

TEST_F(GameTutorialRun, FirstLessonReachesTheWinPopupAndIsSaved) {
    const std::string scene = dir.file("won.json");
    std::string script = "wait 3\n";
    script += std::string("tap ") + PLAY + "\nwait 1.5\n";
    script += std::string("tap ") + INSERTION + "\nwait 0.5\n";
    script += std::string("tap ") + DOWN + "\nframes 5\ntap " + DOWN + "\nwait 0.5\n";
    script += std::string("tap ") + VALID + "\nwait 0.5\n";
    script += std::string("tap ") + LETTER_C + "\nwait 3\n";
    script += "scene " + scene + "\n";
    ProcessResult r = run(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const Json::Value root = parse(readFile(scene));
    // The strand now reads like the target: G A C T A from the top.
    const Json::Value* player = findNamed(root, "player_dna");
    const Json::Value* target = findNamed(root, "target_dna");
    ASSERT_TRUE(player && target);
    auto letters = [](const Json::Value& strand) {
        std::string text;
        findNode(strand, [&](const Json::Value& n) {
            if (n["type"].asString() == "kvLabel") text += n["text"].asString();
            return false;
        });
        return text;
    };
    EXPECT_EQ(letters(*player), letters(*target));
    EXPECT_EQ(letters(*player), "GACTA");

    const Json::Value* popup = findNamed(root, "eol_add_node");
    ASSERT_NE(popup, nullptr) << "no win popup";
    EXPECT_TRUE((*popup)["visible"].asBool());
    const Json::Value* title = findNamed(*popup, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE((*title)["text"].asString().empty());
    EXPECT_NE(findNamed(*popup, "next"), nullptr);
    EXPECT_NE(findNamed(*popup, "backtomenu"), nullptr);
    EXPECT_EQ(findNamed(*popup, "retry"), nullptr) << "retry belongs to the game-over popup";

    const Json::Value save = saveRecord();
    EXPECT_EQ(save["NbRuns"].asInt(), 1);
    const Json::Value& firstPack = save["game_play_data"]["PackSaves"][0]["Completed"];
    ASSERT_TRUE(firstPack.isArray() && firstPack.size() > 1);
    EXPECT_TRUE(firstPack[0].asBool());
    EXPECT_FALSE(firstPack[1].asBool());

    const std::string analytics = readFile(dir.file("save/analytics_gameanalytics.jsonl"));
    EXPECT_NE(analytics.find(
                  R"("status":"start","progression01":"level","progression02":"000","progression03":"000")"),
              std::string::npos)
        << analytics;
    EXPECT_NE(
        analytics.find(
            R"("status":"complete","progression01":"level","progression02":"000","progression03":"000")"),
        std::string::npos)
        << analytics;

    // Second run on the same save: play now opens the level selection, and the run is counted.
    const std::string again = dir.file("again.json");
    r = run(std::string("wait 3\ntap ") + PLAY + "\nwait 1.5\nscene " + again + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json::Value second = parse(readFile(again));
    const Json::Value* selection = findNamed(second, "level_select");
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE((*selection)["visible"].asBool());
    const Json::Value* strand = findNamed(second, "player_dna");
    EXPECT_EQ(strand, nullptr) << "no level was started";
    EXPECT_EQ(saveRecord()["NbRuns"].asInt(), 2);
}

} // namespace
} // namespace e2e
