#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/RenderQueue.h"

#include <cstdint>

namespace engine {

class GLView;
class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;
class TextureCache;

// Runs the frames. One frame: the main-thread queue drains, the scheduler ticks (actions first),
// the running scene is drawn into a render queue and presented, the autorelease pool drains.
// Input is pumped by the view before the frame.
class Director {
public:
    static Director* getInstance();

    GLView* getOpenGLView() const { return _view; }
    // The director does not own the view; the host keeps it alive while it runs.
    void setOpenGLView(GLView* view);

    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setContentScaleFactor(float factor) { _contentScale = factor; }
    float getContentScaleFactor() const { return _contentScale; }
    void setClearColor(Color4F color) { _clearColor = color; }
    Color4F getClearColor() const { return _clearColor; }
    // The design resolution of the view (the frame size when there is no view).
    Size getWinSize() const;

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return _scene; }

    // While stopped nothing ticks and nothing is drawn; the first frame after a start has dt = 0,
    // so time measured by frames counts foreground time only.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return _animating; }

    // Takes effect after the current frame: the host's loop then stops.
    void end() { _endRequested = true; }
    bool isEnded() const { return _endRequested; }

    // One frame with the given time step.
    void mainLoop(float dt);
    // The queue of the last drawn frame (what the view was handed).
    const RenderQueue& getLastFrame() const { return _frame; }
    float getDeltaTime() const { return _deltaTime; }
    uint64_t getTotalFrames() const { return _totalFrames; }

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;
    TextureCache* getTextureCache() const;

    // Drops the scene and all state, for tests and for a clean shutdown.
    void reset();

private:
    Director() = default;

    GLView* _view = nullptr;
    Scene* _scene = nullptr;
    double _animationInterval = 1.0 / 60;
    float _contentScale = 1;
    Color4F _clearColor{0, 0, 0, 1};
    bool _animating = true;
    bool _nextDeltaIsZero = false;
    bool _endRequested = false;
    float _deltaTime = 0;
    uint64_t _totalFrames = 0;
    RenderQueue _frame;
};

} // namespace engine
