// The content item that loads an animation's track files during content loading.
#include "kvlib/core/kvContentSPL.h"
#include "kvlib/data/kvSPLAction.h"
#include "kvlib/data/kvSPLDataList.h"

#include "tests/kvlib/data/TempDirectory.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class ContentSPLTest : public ::testing::Test {
  protected:
    // Loaded tracks sit in a static list, which must be emptied or the next test could find them.
    ~ContentSPLTest() override { kvSPLDataList::Clear(); }
    // One file holds one track: name swing and suffix _angle give swing_angle.spl.
    void Track(const std::string& name, const char* suffix, const std::string& text) {
        std::ofstream(dir.File(name + suffix + ".spl"), std::ios::binary) << text;
    }
    TempDirectory dir;
};

} // namespace

// Lines pair a time in sixtieths of a second with a value. The angle track ends at 60 and the y
// track at 120, so the longer one sets the length of 2 seconds. Files are loaded by path but found
// by the last part, swing.
TEST_F(ContentSPLTest, LoadsTheTracksAtOnceAndUnloadingKeepsThem) {
    Track("swing", "_angle", "0 0\n60 30\n");
    Track("swing", "_y", "0 0\n120 1\n");
    kvContentSPL content(dir.File("swing"));
    EXPECT_EQ(content.GetName(), dir.File("swing"));
    EXPECT_FALSE(content.IsLoaded());
    content.Load();
    EXPECT_TRUE(content.IsLoaded()) << "no frames needed";
    kvSPLData* data = kvSPLDataList::Get("swing");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->HasKeys(kvSPLData::ANGLE));
    EXPECT_TRUE(data->HasKeys(kvSPLData::Y));
    EXPECT_FLOAT_EQ(data->GetLength(), 2);

    content.Unload();
    EXPECT_FALSE(content.IsLoaded());
    engine::LogCapture log;
    ASSERT_EQ(kvSPLDataList::Get("swing"), data) << "the tracks stay loaded";
    kvSPLAction* action = kvSPLAction::actionWithFile("swing");
    EXPECT_FLOAT_EQ(action->getDuration(), 2);
    engine::RefPtr<engine::Node> node(engine::Node::create());
    action->startWithTarget(node.get());
    // The argument is a fraction of the duration: 0.25 of 2 seconds is 0.5 seconds, halfway to the
    // key of 30. That gives 15, and the node receives it with the sign reversed.
    action->update(0.25f);
    EXPECT_FLOAT_EQ(node->getRotation(), -15);
    EXPECT_EQ(log.text(), "");
}

// Without files the item logs its full path and still completes, so content loading can go on.
TEST_F(ContentSPLTest, AnAnimationWithoutTrackFilesStillCompletes) {
    engine::LogCapture log;
    kvContentSPL content(dir.File("nothing"));
    content.Load();
    EXPECT_TRUE(content.IsLoaded());
    EXPECT_TRUE(log.contains("no data in spl " + dir.File("nothing") + " ?"));
}
