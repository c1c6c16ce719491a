/*
 * Checks how the graphics service derives screen size, orientation, viewport conversions and
 * physical lengths from the director's view. A view of fixed size stands in for a window; tests
 * alter its insets, frame size or density and then call Install or Update, which is when the
 * service takes over a new size.
 */
#include "kvlib/core/kvGraphics.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

class FixedView : public engine::GLView {
public:
    FixedView(float w, float h) : GLView("test", {w, h}) {}
    bool pollEvents() override { return true; }
    void present(const engine::RenderQueue&, engine::Color4B) override {}
};

class GraphicsFixture : public ::testing::Test {
protected:
    // The director holds a plain pointer to this fixture's view, so TearDown removes it before the
    // member is destroyed. Install is left to the tests, which can then alter the view first.
    void SetUp() override { engine::Director::getInstance()->setOpenGLView(&view); }
    void TearDown() override { engine::Director::getInstance()->setOpenGLView(nullptr); }

    engine::LogCapture logs;
    FixedView view{1080, 720};
    kvGraphics graphics;
};

TEST_F(GraphicsFixture, SafeAreaDrivesViewportConversions) {
    view.setSafeAreaInsets(40, 0, 40, 0);
    graphics.Install();
    // The insets take 40 pixels off both sides: 1080 - 80 = 1000. Viewport x then maps to 40 + x *
    // 1000, so 1 gives 1040, and screen x 540 maps back to (540 - 40) / 1000 = 0.5.
    EXPECT_EQ(graphics.GetScreenSize(), engine::Size(1000, 720));
    EXPECT_EQ(graphics.ViewportToScreen(engine::Vec2(0, 0)), engine::Vec2(40, 0));
    EXPECT_EQ(graphics.ViewportToScreen(engine::Vec2(1, 1)), engine::Vec2(1040, 720));
    EXPECT_EQ(graphics.ScreenToViewport(engine::Vec2(540, 360)), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(graphics.IsLandscape());
    EXPECT_TRUE(logs.contains("Screen: 1000x720 o:40x0 (1.39) H (FS: 1080x720)"));
}

TEST_F(GraphicsFixture, FrameChangesAreAppliedOnceAndNotified) {
    int notified = 0;
    graphics.SetResolutionChangeHandler([&] { ++notified; });
    graphics.Install();
    graphics.Update(0);
    EXPECT_EQ(notified, 0);

    view.setFrameSize(720, 720); // square counts as portrait
    graphics.Update(0);
    // The second update sees the same size and must not notify again.
    graphics.Update(0);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(graphics.GetOrientation(), kvGraphics::PORTRAIT);
    EXPECT_EQ(view.getDesignResolutionSize(), engine::Size(720, 720));
    EXPECT_TRUE(logs.contains(" V (FS: 720x720)"));

    // The forced size wins over the view's frame, which is still 720x720, and counts as a change.
    graphics.DEBUG_ForceResolution({800, 600});
    graphics.Update(0);
    EXPECT_EQ(graphics.GetFullSize(), engine::Size(800, 600));
    EXPECT_EQ(notified, 2);
    // A zero size lifts the override, and the next update returns to the frame's own size.
    graphics.DEBUG_ForceResolution({0, 0});
    graphics.Update(0);
    EXPECT_EQ(graphics.GetFullSize(), engine::Size(720, 720));
}

// With no width or height the aspect falls back to 1 and the viewport position to zero instead of
// a division by zero.
TEST_F(GraphicsFixture, ZeroSizedFrameDividesByNothing) {
    view.setFrameSize(0, 0);
    graphics.Install();
    EXPECT_EQ(graphics.GetAspect(), 1.0f);
    EXPECT_EQ(graphics.ScreenToViewport(engine::Vec2(10, 10)), engine::Vec2(0, 0));
}

TEST_F(GraphicsFixture, CentimetresUseTheDefaultDensityWhenUnknown) {
    view.setDPI(0);
    // A density of 0 counts as unknown and 240 dots per inch is used, about 94.5 pixels per
    // centimetre.
    EXPECT_FLOAT_EQ(graphics.CentimetersToPixels(1), 240 / 2.54f);
    view.setDPI(160);
    EXPECT_FLOAT_EQ(graphics.CentimetersToPixels(2.54f), 160);
    EXPECT_FLOAT_EQ(graphics.PixelsToCentimeters(160), 2.54f);
}

TEST_F(GraphicsFixture, MissingBlankTextureIsLogged) {
    std::filesystem::path empty = std::filesystem::temp_directory_path() / "quarn-graphics-empty";
    std::filesystem::create_directories(empty);
    engine::FileUtils::getInstance()->setResourceRoot(empty.string());
    // The resolver captures nothing and asks for the current FileUtils on each call, so it holds
    // no pointer to an instance that is reset below.
    engine::TextureCache::getInstance().setPathResolver(
        [](const std::string& path) { return engine::FileUtils::getInstance()->fullPathForFilename(path); });
    graphics.Install();
    engine::TextureCache::getInstance().reset();
    engine::FileUtils::reset();
    EXPECT_EQ(graphics.GetBlankTexture(), nullptr);
    EXPECT_TRUE(logs.contains("could not load blank.png"));
}

} // namespace
