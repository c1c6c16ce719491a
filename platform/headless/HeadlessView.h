#pragma once

#include "engine/app/GLView.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Surface.h"

#include <cstdint>

namespace platform {

// A view without a window, for tests and scripted runs: presenting keeps the frame, and a
// screenshot draws it on demand. Input comes from whoever drives it (the script runner, a test).
class HeadlessView : public engine::GLView {
  public:
    static constexpr double FRAME_TIME = 1.0 / 60;

    HeadlessView(const std::string& name, engine::Size frameSize);

    // False once close() was called, like a window the user closed.
    bool pollEvents() override { return !_closed; }
    void present(const engine::RenderQueue& queue, engine::Color4B clearColor) override;
    void end() override { _closed = true; }
    void close() { _closed = true; }

    // The last presented frame (it holds its textures, so it stays drawable).
    const engine::RenderQueue& getLastFrame() const { return _frame; }
    engine::Color4B getLastClearColor() const { return _clear; }
    uint64_t getPresentedFrames() const { return _presented; }

    // The last frame drawn at the frame size (whole-number frame size, rounded down). Before any
    // frame: the clear colour (black at first).
    engine::Surface screenshot() const;

  private:
    engine::RenderQueue _frame;
    engine::Color4B _clear{0, 0, 0, 255};
    uint64_t _presented = 0;
    bool _closed = false;
};

// Draws a frame the way the window would show it: the queue over the clear colour. A frame that is
// only a centred canvas takes the upscaler's block copy.
engine::Surface renderFrame(const engine::RenderQueue& queue, engine::Color4B clearColor, int width,
                            int height);

} // namespace platform
