#pragma once

#include "game/canvas/PixelRenderer.h"

#include "kvlib/core/kvInput.h"
#include "kvlib/text/kvLoc.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include "engine/render/FontAtlasCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace canvastest {

// The game's texts and fonts in `language`, loaded to the end: the font page loads on a worker and
// lands through the main-thread queue. Null when they do not load.
inline std::unique_ptr<kvLoc> LoadedLoc(int32_t language) {
    auto loc = std::make_unique<kvLoc>();
    loc->SetLanguage(language);
    loc->Load();
    for (int i = 0; i < 500 && !loc->IsLoaded(); ++i) {
        loc->LoadUpdate(0.1f);
        engine::MainThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return loc->IsLoaded() ? std::move(loc) : nullptr;
}

// A headless window: records how many frames it was shown.
class TestView : public engine::GLView {
  public:
    explicit TestView(engine::Size size) : engine::GLView("canvas test", size) {}
    bool pollEvents() override { return true; }
    void present(const engine::RenderQueue&, engine::Color4B) override { ++presented; }
    int presented = 0;
};

// A white picture of w x h texels, for sprites whose pixels a test looks for.
inline engine::Texture2D* WhiteTexture(int w, int h) {
    return engine::Texture2D::create(engine::Surface(w, h, {255, 255, 255, 255}));
}

inline engine::Sprite* WhiteSprite(int w, int h) {
    return engine::Sprite::createWithTexture(WhiteTexture(w, h));
}

// The director running a scene with the input service and a pixel renderer installed, the services
// driven each frame the way the application drives them.
class CanvasFixture : public ::testing::Test {
  protected:
    explicit CanvasFixture(engine::Size screen = {720, 1280}) : view(screen) {}

    void SetUp() override {
        director->setOpenGLView(&view);
        scene = engine::Scene::create();
        director->runWithScene(scene.get());
        input = std::make_unique<kvInput>();
        input->Install();
        renderer = std::make_unique<PixelRenderer>(scene.get());
        renderer->Install();
        engine::Scheduler::getDefault()->scheduleUpdate(this, -1, false, [this](float dt) {
            input->Update(dt);
            renderer->Update(dt);
            if (beforeRender) beforeRender(dt);
            renderer->PostUpdate(dt);
            input->PostUpdate(dt);
        });
    }

    void TearDown() override {
        engine::Scheduler::getDefault()->unscheduleAllForTarget(this);
        renderer.reset();
        input.reset();
        director->reset();
        director->setOpenGLView(nullptr);
    }

    void Frame(float dt = 1.0f / 60) { director->mainLoop(dt); }

    // The screen point at the centre of a canvas pixel.
    engine::Vec2 ScreenOf(float canvasX, float canvasY) const {
        return renderer->GetCanvas()->getSprite()->convertToWorldSpace({canvasX, canvasY});
    }

    void Down(engine::Vec2 canvas, int id = 1) {
        view.handleTouchesBegin({{id, ScreenOf(canvas.x, canvas.y)}});
    }
    void Move(engine::Vec2 canvas, int id = 1) {
        view.handleTouchesMove({{id, ScreenOf(canvas.x, canvas.y)}});
    }
    void Up(engine::Vec2 canvas, int id = 1) { view.handleTouchesEnd({{id, ScreenOf(canvas.x, canvas.y)}}); }
    // Down and up within one frame, then that frame and one more to settle.
    void Tap(engine::Vec2 canvas) {
        Down(canvas);
        Up(canvas);
        Frame();
        Frame();
    }

    engine::Color4B Pixel(int x, int y) const { return renderer->GetCanvas()->getSurface().getPixel(x, y); }

    engine::Director* director = engine::Director::getInstance();
    TestView view;
    engine::RefPtr<engine::Scene> scene;
    std::unique_ptr<kvInput> input;
    std::unique_ptr<PixelRenderer> renderer;
    std::function<void(float)> beforeRender;
};

// The built game data (sheets, font), or "" when it was not built.
inline std::string DataDir() {
    const char* dir = std::getenv("QUARN_DATA_DIR");
    if (!dir || !std::filesystem::exists(std::filesystem::path(dir) / "1_0.plist")) return "";
    return dir;
}

// Points the texture cache at the data and loads the game's sheet.
inline bool LoadGameData() {
    const std::string dir = DataDir();
    if (dir.empty()) return false;
    engine::TextureCache::getInstance().setPathResolver([dir](const std::string& path) -> std::string {
        if (std::filesystem::is_regular_file(path)) return path;
        const std::string full = dir + "/" + path;
        return std::filesystem::is_regular_file(full) ? full : std::string();
    });
    return engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1_0.plist");
}

inline void UnloadGameData() {
    engine::SpriteFrameCache::getInstance().reset();
    engine::FontAtlasCache::getInstance().reset();
    engine::TextureCache::getInstance().reset();
    engine::TextureCache::getInstance().setPathResolver({});
}

// A canvas with the game's sheet and font; skipped when the data is not built.
class GameDataFixture : public CanvasFixture {
  protected:
    void SetUp() override {
        if (!LoadGameData()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        CanvasFixture::SetUp();
    }
    void TearDown() override {
        if (renderer) CanvasFixture::TearDown();
        UnloadGameData();
    }
};

inline const engine::Color4B BACKGROUND_PIXEL{32, 41, 83, 255};

} // namespace canvastest
