/*
 * Keeps the list of touches that are down and forwards input to the default EventDispatcher. Each
 * touch handler updates the list before it dispatches, so a listener that asks the view for its
 * touches sees the state after the event: a begun touch is present, an ended or cancelled one is
 * gone. Key and mouse events pass straight through and leave no state here. Sizes and insets are
 * stored as given; the safe area is worked out from them on each call.
 */
#include "engine/app/GLView.h"

#include "engine/scene/EventDispatcher.h"

#include <algorithm>

namespace engine {

namespace {
enum Phase { BEGAN, MOVED, ENDED, CANCELLED };
}

GLView::GLView(std::string name, Size frameSize)
    : _name(std::move(name)), _frameSize(frameSize), _designSize(frameSize) {}

GLView::~GLView() = default;

// The design size keeps its old value here, even though the constructor starts it equal to the
// frame.
void GLView::setFrameSize(float width, float height) { _frameSize = {width, height}; }

Rect GLView::getSafeAreaRect() const {
    // Insets that together exceed the frame give zero, not a negative size: a width of 100 with 60
    // on both sides yields 0, while the origin stays at 60.
    float width = std::max(0.0f, _frameSize.width - _insetLeft - _insetRight);
    float height = std::max(0.0f, _frameSize.height - _insetBottom - _insetTop);
    return {_insetLeft, _insetBottom, width, height};
}

void GLView::setSafeAreaInsets(float left, float bottom, float right, float top) {
    _insetLeft = left, _insetBottom = bottom, _insetRight = right, _insetTop = top;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    _designSize = {width, height};
    _policy = policy;
}

void GLView::handleTouchesBegin(const std::vector<TouchPoint>& touches) {
    for (const TouchPoint& t : touches) {
        auto same = [&](const TouchPoint& d) { return d.id == t.id; };
        auto it = std::find_if(_touchesDown.begin(), _touchesDown.end(), same);
        // A repeated id overwrites its entry in place, so an id is listed once and keeps its
        // position.
        if (it == _touchesDown.end()) _touchesDown.push_back(t);
        else *it = t;
    }
    _dispatchTouches(BEGAN, touches);
}

void GLView::handleTouchesMove(const std::vector<TouchPoint>& touches) {
    // An id that is not down changes nothing in the list, yet its move is still dispatched.
    for (const TouchPoint& t : touches)
        for (TouchPoint& d : _touchesDown)
            if (d.id == t.id) d.location = t.location;
    _dispatchTouches(MOVED, touches);
}

void GLView::handleTouchesEnd(const std::vector<TouchPoint>& touches) {
    for (const TouchPoint& t : touches) std::erase_if(_touchesDown, [&](const TouchPoint& d) { return d.id == t.id; });
    _dispatchTouches(ENDED, touches);
}

void GLView::handleTouchesCancel(const std::vector<TouchPoint>& touches) {
    for (const TouchPoint& t : touches) std::erase_if(_touchesDown, [&](const TouchPoint& d) { return d.id == t.id; });
    _dispatchTouches(CANCELLED, touches);
}

void GLView::_dispatchTouches(int phase, const std::vector<TouchPoint>& touches) {
    if (touches.empty()) return;
    // Parallel arrays: ids[i] belongs to points[i], in the order the back end gave them.
    std::vector<int> ids;
    std::vector<Vec2> points;
    for (const TouchPoint& t : touches) {
        ids.push_back(t.id);
        points.push_back(t.location);
    }
    EventDispatcher* dispatcher = EventDispatcher::getDefault();
    switch (phase) {
    case BEGAN: dispatcher->dispatchTouchesBegan(ids, points); break;
    case MOVED: dispatcher->dispatchTouchesMoved(ids, points); break;
    case ENDED: dispatcher->dispatchTouchesEnded(ids, points); break;
    default: dispatcher->dispatchTouchesCancelled(ids, points); break;
    }
}

void GLView::handleKey(int keyCode, bool pressed) { EventDispatcher::getDefault()->dispatchKey(keyCode, pressed); }

void GLView::handleMouseMove(float x, float yFromTop) { EventDispatcher::getDefault()->dispatchMouseMove(x, yFromTop); }

void GLView::handleMouseDown(float x, float yFromTop, int button) {
    EventDispatcher::getDefault()->dispatchMouseDown(x, yFromTop, button);
}

void GLView::handleMouseUp(float x, float yFromTop, int button) {
    EventDispatcher::getDefault()->dispatchMouseUp(x, yFromTop, button);
}

} // namespace engine
