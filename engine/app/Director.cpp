/*
 * Holds the running scene and turns each mainLoop call into one frame. Scheduler callbacks run
 * before the visit fills _frame, and the view presents that same queue, so what an update changes
 * shows in the same frame. runWithScene holds one reference to the scene, which reset gives back
 * through the same path.
 */
#include "engine/app/Director.h"

#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FrameStages.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

Director* Director::getInstance() {
    static Director director;
    return &director;
}

void Director::setOpenGLView(GLView* view) { _view = view; }

Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size(); }

void Director::runWithScene(Scene* scene) {
    if (scene == _scene) return;
    // Retained before the old scene is torn down, in case that scene holds the last reference to
    // the new one.
    if (scene) scene->retain();
    if (_scene) {
        _scene->onExit();
        _scene->cleanup();
        _scene->release();
    }
    _scene = scene;
    if (_scene) _scene->onEnter();
}

void Director::stopAnimation() { _animating = false; }

void Director::startAnimation() {
    // Starting while already running leaves the next time step alone.
    if (!_animating) _nextDeltaIsZero = true;
    _animating = true;
}

void Director::mainLoop(float dt) {
    {
        FrameStage stage("main-thread queue");
        MainThreadQueue::getInstance().drain();
    }
    // The main-thread queue and the autorelease pool drain even while animation is stopped.
    if (_animating) {
        if (_nextDeltaIsZero) {
            dt = 0;
            _nextDeltaIsZero = false;
        }
        _deltaTime = std::max(0.0f, dt);
        {
            FrameStage stage("scheduler");
            Scheduler::getDefault()->update(_deltaTime);
        }

        _frame.clear();
        {
            FrameStage stage("scene visit");
            if (_scene) _scene->visit(_frame, AffineTransform::identity());
        }
        if (_view) {
            FrameStage stage("present");
            // Adding 0.5 rounds to the nearest byte: 0.5 * 255 + 0.5 = 128.
            Color4B clear(static_cast<uint8_t>(std::clamp(_clearColor.r, 0.0f, 1.0f) * 255 + 0.5f),
                          static_cast<uint8_t>(std::clamp(_clearColor.g, 0.0f, 1.0f) * 255 + 0.5f),
                          static_cast<uint8_t>(std::clamp(_clearColor.b, 0.0f, 1.0f) * 255 + 0.5f),
                          static_cast<uint8_t>(std::clamp(_clearColor.a, 0.0f, 1.0f) * 255 + 0.5f));
            _view->present(_frame, clear);
        }
        ++_totalFrames;
    }
    {
        // Draining after present keeps objects autoreleased during the frame alive until it has
        // been shown.
        FrameStage stage("autorelease pool");
        AutoreleasePool::getInstance().drain();
    }
    if (FrameStageListener* listener = getFrameStageListener()) listener->frameEnd();
}

Scheduler* Director::getScheduler() const { return Scheduler::getDefault(); }
ActionManager* Director::getActionManager() const { return ActionManager::getDefault(); }
EventDispatcher* Director::getEventDispatcher() const { return EventDispatcher::getDefault(); }
TextureCache* Director::getTextureCache() const { return &TextureCache::getInstance(); }

void Director::reset() {
    runWithScene(nullptr);
    _frame.clear();
    _animating = true;
    _nextDeltaIsZero = false;
    _endRequested = false;
    _deltaTime = 0;
    _totalFrames = 0;
    _animationInterval = 1.0 / 60;
    _contentScale = 1;
    _clearColor = {0, 0, 0, 1};
    // Drained last, so objects autoreleased while the scene exits are released too.
    AutoreleasePool::getInstance().drain();
}

} // namespace engine
