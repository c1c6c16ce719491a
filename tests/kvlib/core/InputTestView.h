/*
 * Gives tests a window without a screen: it draws nothing, and Down, Move and Up pass single
 * touches to the engine's own view handlers.
 */
#pragma once

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/scene/EventDispatcher.h"

// A view that only keeps the touches down, installed as the director's view for one test.
class InputTestView : public engine::GLView {
  public:
    InputTestView(float w, float h) : GLView("input test", {w, h}) {
        engine::Director::getInstance()->setOpenGLView(this);
    }
    ~InputTestView() override {
        engine::Director::getInstance()->setOpenGLView(nullptr);
        // The dispatcher is shared and outlives this view, so it is reset here to keep one test's
        // state out of the next.
        engine::EventDispatcher::getDefault()->reset();
    }
    bool pollEvents() override { return true; }
    void present(const engine::RenderQueue&, engine::Color4B) override {}

    void Down(int id, float x, float y) { handleTouchesBegin({{id, {x, y}}}); }
    void Move(int id, float x, float y) { handleTouchesMove({{id, {x, y}}}); }
    void Up(int id, float x, float y) { handleTouchesEnd({{id, {x, y}}}); }
};
