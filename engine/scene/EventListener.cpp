/*
 * Turns a generic event into a call of the matching handler. Each handle first checks the event
 * type, then casts to the concrete event and picks the handler by phase, key state or mouse kind.
 * The result reports only whether the type matched, so it is true even when that handler is unset.
 */
#include "engine/scene/EventListener.h"

namespace engine {

namespace {

// Gives the creation reference to the autorelease mechanism, so a caller that wants to keep the
// listener must register or retain it.
template <class T> T* autoreleased(T* listener) {
    listener->autorelease();
    return listener;
}

// Calls a copy: a handler may reassign itself while it runs.
template <class H, class... Args> void call(const H& handler, Args&&... args) {
    if (!handler) return;
    // Reassigning the member would otherwise destroy the function object, and its captures, in the
    // middle of its own call.
    H copy = handler;
    copy(std::forward<Args>(args)...);
}

} // namespace

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return autoreleased(new EventListenerTouchAllAtOnce());
}

bool EventListenerTouchAllAtOnce::handle(Event& event) {
    if (event.getType() != Event::Type::TOUCH) return false;
    // The cast relies on every event of type TOUCH being an EventTouch; the other listeners depend
    // on the same pairing.
    auto& touch = static_cast<EventTouch&>(event);
    switch (touch.getPhase()) {
    case EventTouch::Phase::BEGAN:
        call(onTouchesBegan, touch.getTouches(), &event);
        break;
    case EventTouch::Phase::MOVED:
        call(onTouchesMoved, touch.getTouches(), &event);
        break;
    case EventTouch::Phase::ENDED:
        call(onTouchesEnded, touch.getTouches(), &event);
        break;
    case EventTouch::Phase::CANCELLED:
        call(onTouchesCancelled, touch.getTouches(), &event);
        break;
    }
    return true;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard());
}

bool EventListenerKeyboard::handle(Event& event) {
    if (event.getType() != Event::Type::KEYBOARD) return false;
    auto& key = static_cast<EventKeyboard&>(event);
    // Both handlers have the same type, so the choice yields a reference and the only copy is the
    // one made in call.
    call(key.isPressed() ? onKeyPressed : onKeyReleased, key.getKeyCode(), &event);
    return true;
}

EventListenerMouse* EventListenerMouse::create() {
    return autoreleased(new EventListenerMouse());
}

bool EventListenerMouse::handle(Event& event) {
    if (event.getType() != Event::Type::MOUSE) return false;
    auto* mouse = static_cast<EventMouse*>(&event);
    switch (mouse->getMouseEventType()) {
    case EventMouse::Kind::MOVE:
        call(onMouseMove, mouse);
        break;
    case EventMouse::Kind::DOWN:
        call(onMouseDown, mouse);
        break;
    case EventMouse::Kind::UP:
        call(onMouseUp, mouse);
        break;
    case EventMouse::Kind::SCROLL:
        call(onMouseScroll, mouse);
        break;
    }
    return true;
}

} // namespace engine
