/*
 * Checks the content items that load sprite sheets and textures, plus the one that just runs a
 * function. The fixture writes real image and sheet files to a temporary folder and points file
 * lookup at it. Image loading finishes on the main-thread queue, so the tests stand in for the
 * game's frame loop: they drain the queue, update the item and wait briefly until it is loaded.
 * Texture, frame and file state is shared, and teardown resets it.
 */
#include "kvlib/core/kvContentFunc.h"
#include "kvlib/core/kvContentSpriteFrame.h"
#include "kvlib/core/kvContentTexture2D.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A data folder with a 4 x 2 sheet holding two 2 x 2 frames.
class ContentKindsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("quarn-content-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Four by two pixels with four bytes each make 32 bytes, all 255, which is opaque white.
        std::vector<uint8_t> rgba(4 * 2 * 4, 255);
        engine::Image image;
        ASSERT_TRUE(image.initWithRGBA(rgba.data(), 4, 2));
        ASSERT_TRUE(image.saveToFile((dir / "sheet.png").string()));
        ASSERT_TRUE(image.saveToFile((dir / "logo.png").string()));
        std::ofstream(dir / "sheet.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{2,2}}</string><key>sourceSize</key><string>{2,2}</string></dict>
<key>b.png</key><dict><key>frame</key><string>{{2,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{2,2}}</string><key>sourceSize</key><string>{2,2}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)";
        engine::FileUtils::getInstance()->setResourceRoot(dir.string());
        // Lets the texture cache find plain names such as logo.png in the folder set as resource
        // root.
        engine::TextureCache::getInstance().setPathResolver(
            [](const std::string& path) { return engine::FileUtils::getInstance()->fullPathForFilename(path); });
    }
    // The caches are reset before the pool is drained and the files are removed last, once nothing
    // loaded from them is kept there.
    void TearDown() override {
        engine::TextureCache::getInstance().reset();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::FileUtils::reset();
        engine::AutoreleasePool::getInstance().drain(); // no frame loop runs here
        fs::remove_all(dir);
    }
    // Frames until the item is loaded, at most `limit`.
    int FramesUntilLoaded(kvContent& item, int limit = 100) {
        int frames = 0;
        while (!item.IsLoaded() && frames < limit) {
            // Runs before the item's update so that an image delivered since the last round can be
            // noticed in this one.
            engine::MainThreadQueue::getInstance().drain();
            item.LoadUpdate(1.0f / 60);
            ++frames;
            // Gives background loading time to progress; without the pause, 100 rounds could pass
            // before the file is read.
            if (!item.IsLoaded()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }

    fs::path dir;
    engine::LogCapture logs;
};

TEST_F(ContentKindsFixture, SheetLoadsAsynchronouslyThenFillsTheFrameCache) {
    kvContentSpriteFrame sheet("sheet.plist", true, 3);
    sheet.Load();
    EXPECT_EQ(sheet.GetState(), kvContent::LOADING); // never completes inside the call
    EXPECT_LT(FramesUntilLoaded(sheet), 100);
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("a.png"), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("b.png"), nullptr);
    // Unloading changes the item's state but leaves the shared frame cache filled, so sprites can
    // still look up their frames.
    sheet.Unload();
    EXPECT_EQ(sheet.GetState(), kvContent::UNLOADED);
    EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("a.png"), nullptr); // frames stay
}

// An item that stayed in loading would hold up the content loader for good, so a missing file has
// to end in the loaded state. For the sheet the failure is visible in the log.
TEST_F(ContentKindsFixture, MissingFilesStillComplete) {
    kvContentSpriteFrame sheet("missing.plist", true, 3);
    kvContentTexture2D texture("missing.png", true, 0);
    sheet.Load();
    texture.Load();
    EXPECT_LT(FramesUntilLoaded(sheet), 100);
    EXPECT_LT(FramesUntilLoaded(texture), 100);
    EXPECT_TRUE(logs.contains("could not load the image of missing.plist"));
}

// The function supplies the file name at load time while "logo" is just the item's name. It must
// run once, even though loading spans several updates.
TEST_F(ContentKindsFixture, TextureNameCanComeFromAFunction) {
    int asked = 0;
    kvContentTexture2D texture("logo", [&] { ++asked; return std::string("logo.png"); }, true, 0);
    texture.Load();
    EXPECT_LT(FramesUntilLoaded(texture), 100);
    EXPECT_EQ(asked, 1);
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey("logo.png"), nullptr);
}

// The inner scope destroys the item while its texture may still be on the way. The loop then
// delivers the pending result, which must not reach the dead item, and the count of 0 shows that
// the request was finished.
TEST_F(ContentKindsFixture, ItemDestroyedBeforeItsTextureArrivesIsNotTouched) {
    {
        kvContentTexture2D texture("logo.png", true, 0);
        texture.Load();
    }
    for (int i = 0; i < 20; ++i) {
        engine::MainThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(engine::TextureCache::getInstance().getPendingAsyncCount(), 0u);
}

// Nothing is left to wait for, so the item is loaded as soon as Load returns.
TEST(ContentFunc, RunsItsFunctionOnLoad) {
    int calls = 0;
    kvContentFunc func("PlayMusic", true, 0, [&] { ++calls; });
    func.Load();
    EXPECT_TRUE(func.IsLoaded());
    EXPECT_EQ(calls, 1);
    // Each .plist in the path is replaced, including one in a folder name, not just the extension
    // at the end.
    EXPECT_EQ(kvContentSpriteFrame::ImageNameFor("a.plist/b.plist"), "a.png/b.png");
}

} // namespace
