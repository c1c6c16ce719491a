/*
 * Checks keyframe tracks read from small text files and the action that plays them on a scene
 * node. The first tests feed text straight into a kvSPLData. The fixture tests write one file per
 * track, load them together by their common path prefix through kvSPLDataList, and then play them
 * by the bare name. That list is static, so it outlives a single test and the fixture has to empty
 * it. Times in the text are frames at 60 per second, while keys, lengths and durations are in
 * seconds.
 */
#include "kvlib/data/kvSPLAction.h"
#include "kvlib/data/kvSPLData.h"
#include "kvlib/data/kvSPLDataList.h"

#include "tests/kvlib/data/TempDirectory.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Binary mode keeps line endings exactly as given, and truncation lets a test write the same path
// again. The stream closes on return, so the text is on disk before a loader opens it.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(kvSPLData, KeepsOnlyRowsOfOneCellWithTwoNumbers) {
    struct Case {
        const char* text;
        std::vector<std::pair<float, float>> keys; // frame, value
    };
    const Case cases[] = {
        {"0 10\n60 20\n", {{0, 10}, {60, 20}}},
        {"0 10\r\n30 -2.5\r\n", {{0, 10}, {30, -2.5f}}},
        {"header\n0 1\n", {{0, 1}}},
        {"0 1,2\n", {}},         // two cells
        {"0  1\n", {}},          // two spaces
        {"0 1 2\n", {}},         // three numbers
        {" 0 1\n", {}},          // leading space
        {"0 x\nx 0\n", {}},      // not numbers
        {"0\n1\n", {}},          // one number
        {"0 nan\ninf 1\n", {}},  // not finite
        {"\"5 6\"\n", {{5, 6}}}, // quoting is the CSV reader's business
        {"", {}},
    };
    for (const Case& c : cases) {
        kvSPLData data;
        data.LoadTrackText(kvSPLData::X, c.text);
        std::vector<std::pair<float, float>> keys;
        // Keys store seconds, so multiplying by 60 gets back the frame from the text: frame 30 is
        // stored as 0.5. The comparison below is exact, so frames added to the table must survive
        // that round trip in float.
        for (const kvSPLData::Key& key : data.GetKeys(kvSPLData::X))
            keys.emplace_back(key.time * 60, key.value);
        EXPECT_EQ(keys, c.keys) << c.text;
        EXPECT_EQ(data.HasKeys(kvSPLData::X), !c.keys.empty()) << c.text;
    }
}

TEST(kvSPLData, InterpolatesBetweenKeysAndHoldsOutside) {
    kvSPLData data;
    data.LoadTrackText(kvSPLData::SIZE, "30 10\n60 20\n90 0\n");
    struct Case {
        float time, value;
    };
    // The keys lie at 0.5, 1 and 1.5 seconds. Time 0.75 is halfway from 10 to 20 and gives 15, and
    // 1.25 is halfway from 20 to 0 and gives 10. Times 0 and 9 lie outside and take the first and
    // the last value.
    const Case cases[] = {{0, 10}, {0.5f, 10}, {0.75f, 15}, {1, 20}, {1.25f, 10}, {1.5f, 0}, {9, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(data._Get(kvSPLData::SIZE, c.time), c.value) << c.time;
    EXPECT_FLOAT_EQ(data.GetLength(), 1.5f);
}

TEST(kvSPLData, LengthIsTheLatestLastKeyOfAnyTrack) {
    kvSPLData data;
    // Without a single key the length is -1, which keeps it apart from a track whose only key is
    // at frame 0.
    EXPECT_EQ(data.GetLength(), -1);
    data.LoadTrackText(kvSPLData::ANGLE, "0 0\n30 1\n");
    data.LoadTrackText(kvSPLData::Y, "120 1\n");
    EXPECT_FLOAT_EQ(data.GetLength(), 2);
    // Loading an empty text drops the track's old keys, so the length falls back from 120 / 60 = 2
    // to the angle track's 30 / 60 = 0.5.
    data.LoadTrackText(kvSPLData::Y, "");
    EXPECT_FLOAT_EQ(data.GetLength(), 0.5f);
}

class kvSPLFiles : public ::testing::Test {
  protected:
    // The destructor body runs before _dir is destroyed, so the shared list is emptied first, and
    // the next test starts without this one's animations.
    ~kvSPLFiles() override { kvSPLDataList::Clear(); }
    // Adds no separator between directory and name, so the directory's path has to end with one
    // for the files to land inside it.
    std::string Prefix(const std::string& name) const { return _dir.Path() + name; }
    void Track(const std::string& name, const char* suffix, const std::string& text) {
        WriteFile(Prefix(name) + suffix + ".spl", text);
    }
    // Runs the action on a fresh node to the given fraction.
    engine::RefPtr<engine::Node> Play(kvSPLAction* action, float t) {
        engine::RefPtr<engine::Node> node(engine::Node::create());
        // These values differ from a new node's, so a test can tell a property the action left
        // alone from one it set.
        node->setPosition(7, 8);
        node->setRotation(33);
        action->startWithTarget(node.get());
        action->update(t);
        return node;
    }

    TempDirectory _dir;
};

TEST_F(kvSPLFiles, LoadsEveryTrackThatHasAFile) {
    Track("wave", "_angle", "0 0\n60 90\n");
    Track("wave", "_size", "0 1\n60 3\n");
    Track("wave", "_x", "0 0\n60 1\n");
    engine::LogCapture log;
    kvSPLDataList::Load(Prefix("wave"));
    kvSPLData* data = kvSPLDataList::Get("wave");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->HasKeys(kvSPLData::ANGLE));
    EXPECT_TRUE(data->HasKeys(kvSPLData::SIZE));
    EXPECT_TRUE(data->HasKeys(kvSPLData::X));
    EXPECT_FALSE(data->HasKeys(kvSPLData::Y));
    EXPECT_FALSE(data->HasKeys(kvSPLData::VISIBILITY));
    EXPECT_FLOAT_EQ(data->GetLength(), 1);
    EXPECT_EQ(log.text(), "") << "missing track files are not reported";

    // The last three arguments scale the tracks: x by 100, y by 200 and size by 2. Halfway
    // through, size is 2 * 2 = 4, x is 0.5 * 100 = 50, y without a track is 0.5 * 200 = 100, and
    // the angle 45 is applied with its sign turned.
    kvSPLAction* action = kvSPLAction::actionWithFile("wave", false, 100, 200, 2);
    EXPECT_FLOAT_EQ(action->getDuration(), 1);
    auto node = Play(action, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), -45);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4);
    // x from its track, y at the middle when it has no track.
    EXPECT_FLOAT_EQ(node->getPosition().x, 50);
    EXPECT_FLOAT_EQ(node->getPosition().y, 100);
}

TEST_F(kvSPLFiles, SeparateAxesScaleOnTheirOwn) {
    Track("squash", "_sizex", "0 2\n60 2\n");
    Track("squash", "_size", "0 5\n");
    kvSPLDataList::Load(Prefix("squash"));
    // The x scale is 2 * 3 = 6. Had y taken the uniform track, it would be 5 * 3 = 15.
    auto node = Play(kvSPLAction::actionWithFile("squash", false, 1, 1, 3), 1);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3); // no y track: 1, the uniform track is not used
}

TEST_F(kvSPLFiles, VisibilityOnlyAnimationTogglesVisibilityOnly) {
    Track("blink", "_visibility", "0 0\n30 1\n");
    kvSPLDataList::Load(Prefix("blink"));
    kvSPLAction* action = kvSPLAction::actionWithFile("blink");
    EXPECT_FLOAT_EQ(action->getDuration(), 0.5f);
    auto hidden = Play(action, 0);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FLOAT_EQ(hidden->getRotation(), 33);
    EXPECT_EQ(hidden->getPosition(), engine::Vec2(7, 8));
    EXPECT_FLOAT_EQ(hidden->getScaleX(), 1);
    EXPECT_TRUE(Play(kvSPLAction::actionWithFile("blink"), 1)->isVisible());
}

TEST_F(kvSPLFiles, ReversePlayStartsAtTheLastKeys) {
    Track("turn", "_angle", "0 10\n60 20\n");
    kvSPLDataList::Load(Prefix("turn"));
    EXPECT_FLOAT_EQ(Play(kvSPLAction::actionWithFile("turn", true), 0)->getRotation(), -20);
    EXPECT_FLOAT_EQ(Play(kvSPLAction::actionWithFile("turn", true), 1)->getRotation(), -10);
    // Played in reverse, a quarter of the way reads the track at 0.75: 10 + 0.75 * 10 = 17.5,
    // negated for the node.
    EXPECT_FLOAT_EQ(Play(kvSPLAction::actionWithFile("turn", true), 0.25f)->getRotation(), -17.5f);
}

TEST_F(kvSPLFiles, OpacityIsNotAnimated) {
    Track("fade", "_opacity", "0 0\n60 1\n");
    kvSPLDataList::Load(Prefix("fade"));
    // Capturing starts after the load, so the message has to come from creating or playing the
    // action.
    engine::LogCapture log;
    Play(kvSPLAction::actionWithFile("fade"), 0.5f);
    EXPECT_TRUE(log.contains("not supported"));
}

TEST_F(kvSPLFiles, ReloadingReplacesTheAnimation) {
    Track("again", "_x", "0 0\n60 1\n");
    kvSPLDataList::Load(Prefix("again"));
    // The old x file must go before the second load, or its track would be read again and the
    // check that x has no keys would fail.
    std::filesystem::remove(Prefix("again") + "_x.spl");
    Track("again", "_y", "0 0\n120 1\n");
    engine::LogCapture log;
    kvSPLDataList::Load(Prefix("again"));
    EXPECT_TRUE(log.contains("SPLData " + Prefix("again") + " already added"));
    kvSPLData* data = kvSPLDataList::Get("again");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->HasKeys(kvSPLData::X));
    EXPECT_FLOAT_EQ(data->GetLength(), 2);
}

TEST_F(kvSPLFiles, EmptyAndUnknownAnimationsAreReported) {
    // The file exists but its only row holds no numbers, so this covers a track without keys and
    // not a missing file.
    Track("flat", "_x", "not a key\n");
    engine::LogCapture log;
    kvSPLDataList::Load(Prefix("flat"));
    EXPECT_TRUE(log.contains("no data in spl " + Prefix("flat") + " ?"));
    log.clear();
    // An unknown name still gives a usable action: its duration is 0, and playing it leaves the
    // node's rotation at 33.
    kvSPLAction* action = kvSPLAction::actionWithFile("nowhere");
    EXPECT_TRUE(log.contains("could not find spl (nowhere)"));
    EXPECT_TRUE(log.contains("could not find spl prefix (nowhere)"));
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getDuration(), 0);
    auto node = Play(action, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 33);
}

} // namespace

namespace {

class kvSPLMissingFiles : public kvSPLFiles, public ::testing::WithParamInterface<bool> {};

// Most track files of this animation are absent, and the load must hand the shared FileUtils flag
// back unchanged. Running with both values catches a loader that puts back a fixed one.
TEST_P(kvSPLMissingFiles, LoadingLeavesTheMissingFileNoticeAsItWas) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setNotifyMissingFile(GetParam());
    Track("half", "_x", "0 0\n60 1\n");
    kvSPLDataList::Load(Prefix("half"));
    EXPECT_EQ(files->isNotifyMissingFile(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Notice, kvSPLMissingFiles, ::testing::Bool());

} // namespace
