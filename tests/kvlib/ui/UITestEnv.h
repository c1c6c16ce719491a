#pragma once

#include "kvlib/core/kvGraphics.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

namespace uitest {

// A view that keeps the touches down, installed as the director's view.
class TestView : public engine::GLView {
  public:
    TestView(float w, float h) : GLView("ui test", {w, h}) {
        engine::Director::getInstance()->setOpenGLView(this);
    }
    ~TestView() override { engine::Director::getInstance()->setOpenGLView(nullptr); }
    bool pollEvents() override { return true; }
    void present(const engine::RenderQueue&, engine::Color4B) override {}

    void Down(int id, engine::Vec2 p) { handleTouchesBegin({{id, p}}); }
    void Move(int id, engine::Vec2 p) { handleTouchesMove({{id, p}}); }
    void Up(int id, engine::Vec2 p) { handleTouchesEnd({{id, p}}); }
};

// A running scene on a screen of the given size, with the screen metrics service installed.
// Everything the engine keeps between tests is emptied at the end.
class UIFixture : public ::testing::Test {
  protected:
    explicit UIFixture(float width = 1000, float height = 500) : view(width, height) {}

    void SetUp() override {
        graphics.Install();
        scene = engine::Scene::create();
        scene->retain();
        scene->onEnter();
    }
    void TearDown() override {
        scene->onExit();
        scene->removeAllChildren();
        scene->release();
        engine::AutoreleasePool::getInstance().drain();
        engine::ActionManager::getDefault()->reset();
        engine::Scheduler::getDefault()->reset();
        engine::EventDispatcher::getDefault()->reset();
        engine::SpriteFrameCache::getInstance().reset();
        engine::AnimationCache::getInstance().reset();
        engine::TextureCache::getInstance().reset();
    }

    // Turns the screen: the metrics service sees the new frame on its next update.
    void Resize(float width, float height) {
        view.setFrameSize(width, height);
        graphics.Update(0);
    }
    // One engine tick: actions, then update callbacks.
    static void Tick(float dt) { engine::Scheduler::getDefault()->update(dt); }
    static void Frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i)
            Tick(dt);
    }

    engine::LogCapture logs;
    TestView view;
    kvGraphics graphics;
    engine::Scene* scene = nullptr;
};

} // namespace uitest
