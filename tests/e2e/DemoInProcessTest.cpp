// The demo application driven in-process on a headless view: window changes and life cycle.
#include "main/demo/DemoApplication.h"
#include "main/demo/DemoLayout.h"

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "platform/CanvasPlacement.h"
#include "platform/headless/HeadlessView.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace L = demo::layout;

// Each test gets a new view and application, but the director, caches and other singletons live as
// long as the process. SetUp therefore configures them before the application starts, and TearDown
// puts them back so that one test's state does not reach the next.
class DemoInProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No game data: the demo makes its own pictures.
        engine::FileUtils::getInstance()->setResourceRoot("/nonexistent-quarn-data");
        engine::AudioEngine::getInstance()->setBackendKind(engine::AudioEngine::BackendKind::SILENT);
        engine::Director::getInstance()->setOpenGLView(&view);
        app = std::make_unique<demo::DemoApplication>("");
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use `app` as
        // launched; TearDown runs either way.
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }
    void TearDown() override {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        // The view dies with the fixture while the director lives on, so the director must not
        // keep its pointer.
        director->setOpenGLView(nullptr);
        app.reset();
        engine::EventDispatcher::getDefault()->reset();
        engine::SpriteFrameCache::getInstance().reset();
        engine::FontAtlasCache::getInstance().reset();
        engine::TextureCache::getInstance().reset();
        engine::FileUtils::reset();
        engine::AudioEngine::reset();
        // Drained last, to release also what the resets above left in the pool.
        engine::AutoreleasePool::getInstance().drain();
    }
    void frames(int n) {
        // Every step has the same fixed length, so the tests measure time in frames and do not
        // depend on the machine's clock.
        for (int i = 0; i < n; ++i)
            engine::Director::getInstance()->mainLoop(float(platform::HeadlessView::FRAME_TIME));
    }
    float barPercentage() const {
        // A missing node or one of another type gives -1, which the EXPECT_NEAR checks on the bar
        // reject.
        auto* bar = dynamic_cast<engine::ProgressTimer*>(app->getCanvasRoot()->getChildByName("bar"));
        return bar ? bar->getPercentage() : -1;
    }

    platform::HeadlessView view{"demo", {400, 800}};
    std::unique_ptr<demo::DemoApplication> app;
};

TEST_F(DemoInProcessTest, CommandLineSizeFollowsTheGameRule) {
    struct Case {
        const char* line;
        engine::Size size;
    };
    // Without -r the default size stands; a side that cannot be read becomes 100, so "-r720x"
    // gives 720 by 100.
    const Case cases[] = {{"", {400, 800}},      {"-instant", {400, 800}}, {"-r800x600", {800, 600}},
                          {"-rabc", {100, 100}}, {"-r", {100, 100}},       {"-r720x -instant", {720, 100}}};
    for (const Case& c : cases)
        EXPECT_EQ(demo::DemoApplication::resolutionFromCommandLine(c.line), c.size) << c.line;
}

// The canvas stays whole-scaled and centred through resizes, down to a window smaller than it and
// one of no size at all.
TEST_F(DemoInProcessTest, CanvasFollowsTheWindowSize) {
    struct Case {
        int width, height;
        int scale; // 0: nothing on screen to find
    };
    // The canvas is 128 by 192: 1080x1920 allows 8 across and 10 up, so 8; 100x100 allows none,
    // and the scale stays at 1.
    const Case cases[] = {{400, 800, 3}, {1080, 1920, 8}, {900, 700, 3},
                          {128, 192, 1}, {100, 100, 1},   {0, 0, 0}};
    for (const Case& c : cases) {
        app->applicationScreenSizeChanged(c.width, c.height);
        // The placement is read from the last drawn frame, so a frame must follow the resize.
        frames(1);
        EXPECT_EQ(view.getFrameSize(), engine::Size(float(c.width), float(c.height)));
        std::optional<platform::CanvasPlacement> p = platform::soleCanvasOf(view.getLastFrame());
        ASSERT_TRUE(p) << c.width << "x" << c.height;
        EXPECT_EQ(p->scale, c.scale == 0 ? 1 : c.scale);
        // 900 wide at scale 3 gives 450 - 192 = 258; 100 wide at scale 1 gives 50 - 64 = -14, the
        // canvas overhanging the window on both sides.
        EXPECT_EQ(p->left, c.width / 2 - L::CANVAS_WIDTH * p->scale / 2) << c.width;
        EXPECT_EQ(p->bottom, c.height / 2 - L::CANVAS_HEIGHT * p->scale / 2) << c.height;
        engine::Surface shot = view.screenshot();
        EXPECT_EQ(shot.getWidth(), c.width);
        EXPECT_EQ(shot.getHeight(), c.height);
    }
}

// Time in the background does not count, and the first frame back has no length.
TEST_F(DemoInProcessTest, BackgroundTimeDoesNotCount) {
    frames(60);
    float before = barPercentage();
    EXPECT_NEAR(before, L::barPercentage(1.0f), 0.01f);
    app->applicationDidEnterBackground();
    uint64_t presented = view.getPresentedFrames();
    frames(60);
    EXPECT_EQ(view.getPresentedFrames(), presented) << "nothing is drawn in the background";
    app->applicationWillEnterForeground();
    frames(1);
    // This frame must add nothing; the 30 after it then bring the counted time from 1 to 1.5
    // seconds.
    EXPECT_FLOAT_EQ(barPercentage(), before);
    frames(30);
    EXPECT_NEAR(barPercentage(), L::barPercentage(1.5f), 0.01f);
}

} // namespace
} // namespace e2e
