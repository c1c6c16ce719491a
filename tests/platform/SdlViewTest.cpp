/*
 * Opens a real SDL window through SdlView and checks its size, its picture, its reaction to
 * resizing and its behaviour once ended. The picture is compared with renderFrame, as for the
 * presenter. These tests need a display and are skipped without one; the last test is the reverse
 * and runs only when there is none.
 */
#include "platform/sdl/SdlView.h"

#include "PlatformTestSupport.h"

#include "engine/app/Application.h"
#include "engine/core/Clock.h"
#include "platform/headless/HeadlessView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

// Keeps the sizes in the order they arrive, because a resize may come in more than one step.
class SizeRecordingApp : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void applicationScreenSizeChanged(int w, int h) override { sizes.push_back({float(w), float(h)}); }
    std::vector<engine::Size> sizes;
};

// A real window needs a display; CI has none.
class SdlViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can use view
        // without checking it for null.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display (run under xvfb-run)";
        view = SdlView::open("Quarn test", {200, 300}, &app);
        if (!view) GTEST_SKIP() << "SDL cannot open a window here: " << SDL_GetError();
    }

    // Declared before the view, which is given its address, so the application is destroyed after
    // it.
    SizeRecordingApp app;
    std::unique_ptr<SdlView> view;
};

TEST_F(SdlViewTest, OpensAtTheAskedSizeAndShowsTheFrame) {
    EXPECT_EQ(view->getFrameSize(), engine::Size(200, 300));
    auto canvas = test::patternTexture(64, 96);
    engine::RenderQueue q;
    // 64 * 3 = 192 leaves 4 on each side of 200, and 96 * 3 = 288 leaves 6 of 300. The
    // whole-number scale is what makes the canvas path apply.
    q.addQuad(test::wholeTextureQuad(canvas.get(), 4, 6, 3, 3));
    const engine::Color4B clear{12, 14, 24, 255};
    view->present(q, clear);
    EXPECT_TRUE(view->usesCanvasPath());
    engine::Surface shown;
    ASSERT_TRUE(view->capture(q, clear, shown));
    EXPECT_TRUE(shown == renderFrame(q, clear, 200, 300));
}

TEST_F(SdlViewTest, ResizingTheWindowChangesTheFrame) {
    SDL_SetWindowSize(view->getWindow(), 260, 410);
    // The window system answers a resize in its own time, so the events are polled for up to two
    // seconds instead of being expected at once.
    double until = engine::Clock::monotonicSeconds() + 2;
    while (app.sizes.empty() && engine::Clock::monotonicSeconds() < until) {
        EXPECT_TRUE(view->pollEvents());
        SDL_Delay(10);
    }
    ASSERT_FALSE(app.sizes.empty()) << "no resize event arrived";
    EXPECT_EQ(app.sizes.back(), engine::Size(260, 410));
    EXPECT_EQ(view->getFrameSize(), engine::Size(260, 410));
}

TEST_F(SdlViewTest, EndClosesTheWindow) {
    // After this, pollEvents returns false, which ends a loop that runs on its result, and capture
    // reports failure.
    view->end();
    EXPECT_FALSE(view->pollEvents());
    engine::RenderQueue q;
    view->present(q, {0, 0, 0, 255}); // harmless once closed
    engine::Surface shown;
    EXPECT_FALSE(view->capture(q, {0, 0, 0, 255}, shown));
}

} // namespace
} // namespace platform

namespace platform {
namespace {

// SDL would fall back to a driver that shows nothing; a window nobody sees must not run for ever.
TEST(SdlViewWithoutDisplay, RefusesToOpenAnInvisibleWindow) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a display is there";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // Copied before the variable is removed, since the pointer from getenv need not stay valid
    // after that.
    std::string saved = asked ? asked : "";
    // A driver named here could open a window without any display, so the choice is left to SDL
    // for this call.
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(SdlView::open("Quarn test", {100, 100}, nullptr), nullptr);
    if (asked) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
}

} // namespace
} // namespace platform
