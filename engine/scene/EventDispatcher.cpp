/*
 * Keeps listeners sorted by priority and passes each event to them until one stops it. The
 * platform entry points build an event on the stack and hand it to dispatchEvent, so the event
 * lives only for that call. Touch input first goes through _dispatchTouches, which matches ids to
 * the Touch objects of fingers that are down. The _registered flag on a listener ties the list to
 * running dispatches: removal clears it, and a walk checks it before each call.
 */
#include "engine/scene/EventDispatcher.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

EventDispatcher* EventDispatcher::getDefault() {
    // Created on first use and not deleted, so it remains usable while other static objects are
    // destroyed at exit.
    static EventDispatcher* instance = new EventDispatcher();
    return instance;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) {
        log("EventDispatcher: null listener");
        return;
    }
    if (listener->_registered) {
        log("EventDispatcher: listener already registered");
        return;
    }
    listener->_registered = true;
    listener->_priority = priority;
    Registration reg{RefPtr<EventListener>(listener), ++_sequence};
    // upper_bound finds the first listener with a greater priority, so equal priorities keep their
    // order of adding: 0 added to -1, 0, 0, 5 goes in just before the 5.
    auto at = std::upper_bound(_listeners.begin(), _listeners.end(), priority,
                               [](int p, const Registration& r) { return p < r.listener->_priority; });
    _listeners.insert(at, std::move(reg));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find_if(_listeners.begin(), _listeners.end(),
                           [listener](const Registration& r) { return r.listener.get() == listener; });
    if (it == _listeners.end()) return;
    // Cleared before the erase, which may drop the last reference. A dispatch already under way
    // sees the flag and skips the listener.
    listener->_registered = false;
    _listeners.erase(it); // may delete the listener; a running dispatch holds its own reference
}

// Empties the member list before any listener is released, so a destructor that runs as the local
// list goes away finds no half-cleared state.
void EventDispatcher::removeAllEventListeners() {
    std::vector<Registration> listeners;
    listeners.swap(_listeners);
    for (auto& r : listeners)
        r.listener->_registered = false;
}

// The walk holds strong references, so handlers may add or remove listeners, themselves included,
// without disturbing the loop. Flags are read just before each call, so disabling a later listener
// takes effect within the same event.
void EventDispatcher::dispatchEvent(Event& event) {
    std::vector<RefPtr<EventListener>> walk;
    walk.reserve(_listeners.size());
    for (const auto& r : _listeners)
        walk.push_back(r.listener);
    for (const auto& listener : walk) {
        if (!listener->_registered || !listener->_enabled) continue;
        listener->handle(event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::_dispatchTouches(EventTouch::Phase phase, const std::vector<int>& ids,
                                       const std::vector<Vec2>& points) {
    if (ids.size() != points.size()) {
        log("EventDispatcher: %zu touch ids for %zu points", ids.size(), points.size());
        return;
    }
    // Keeps the touches alive through the dispatch, even after they leave _touches below or when a
    // listener calls reset.
    std::vector<RefPtr<Touch>> held;
    for (size_t i = 0; i < ids.size(); ++i) {
        auto it = _touches.find(ids[i]);
        if (phase == EventTouch::Phase::BEGAN) {
            // Also drops an id repeated within one began batch, since its first occurrence is
            // already in the map.
            if (it != _touches.end()) continue; // already down
            RefPtr<Touch> touch(Touch::create(ids[i], points[i]));
            _touches[ids[i]] = touch;
            held.push_back(touch);
        } else {
            if (it == _touches.end()) continue;
            it->second->moveTo(points[i]);
            held.push_back(it->second);
        }
    }
    // With every id ignored, listeners get no event at all rather than an empty one.
    if (held.empty()) return;
    if (phase == EventTouch::Phase::ENDED || phase == EventTouch::Phase::CANCELLED) {
        // Forgotten before the listeners run, so one of them may begin the same id again.
        for (const auto& touch : held) {
            auto it = _touches.find(touch->getId());
            // An id repeated in the batch is in held twice; its second pass finds no entry and
            // does nothing.
            if (it != _touches.end() && it->second == touch) _touches.erase(it);
        }
    }
    // The event carries plain pointers that held keeps valid only until this method returns; a
    // listener that stores a touch for longer must retain it.
    std::vector<Touch*> touches;
    for (const auto& touch : held)
        touches.push_back(touch.get());
    EventTouch event(phase, std::move(touches));
    dispatchEvent(event);
}

void EventDispatcher::dispatchTouchesBegan(const std::vector<int>& ids, const std::vector<Vec2>& points) {
    _dispatchTouches(EventTouch::Phase::BEGAN, ids, points);
}
void EventDispatcher::dispatchTouchesMoved(const std::vector<int>& ids, const std::vector<Vec2>& points) {
    _dispatchTouches(EventTouch::Phase::MOVED, ids, points);
}
void EventDispatcher::dispatchTouchesEnded(const std::vector<int>& ids, const std::vector<Vec2>& points) {
    _dispatchTouches(EventTouch::Phase::ENDED, ids, points);
}
void EventDispatcher::dispatchTouchesCancelled(const std::vector<int>& ids, const std::vector<Vec2>& points) {
    _dispatchTouches(EventTouch::Phase::CANCELLED, ids, points);
}

void EventDispatcher::dispatchKey(int keyCode, bool pressed) {
    EventKeyboard event(keyCode, pressed);
    dispatchEvent(event);
}

void EventDispatcher::dispatchMouseMove(float x, float yFromTop) {
    EventMouse event(EventMouse::Kind::MOVE, x, yFromTop);
    dispatchEvent(event);
}

void EventDispatcher::dispatchMouseDown(float x, float yFromTop, int button) {
    EventMouse event(EventMouse::Kind::DOWN, x, yFromTop);
    event.setMouseButton(button);
    dispatchEvent(event);
}

void EventDispatcher::dispatchMouseUp(float x, float yFromTop, int button) {
    EventMouse event(EventMouse::Kind::UP, x, yFromTop);
    event.setMouseButton(button);
    dispatchEvent(event);
}

void EventDispatcher::dispatchMouseScroll(float x, float yFromTop, float scrollX, float scrollY) {
    EventMouse event(EventMouse::Kind::SCROLL, x, yFromTop);
    event.setScroll(scrollX, scrollY);
    dispatchEvent(event);
}

// Borrowed pointers in ascending id order. While an ended or cancelled event is being handled, its
// touches are already missing here.
std::vector<Touch*> EventDispatcher::getTouchesDown() const {
    std::vector<Touch*> touches;
    for (const auto& [id, touch] : _touches)
        touches.push_back(touch.get());
    return touches;
}

void EventDispatcher::reset() {
    removeAllEventListeners();
    // Later moves or ends for fingers still down are then ignored, because their ids are unknown
    // until they begin again.
    _touches.clear();
}

} // namespace engine
