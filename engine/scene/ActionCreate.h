#pragma once

// Internal to the action sources: the last step of an interval action's `create`.

namespace engine::detail {

// Checks the duration; returns the action autoreleased, or null (released) when it is bad.
template <class T> T* finishInterval(T* action, float duration) {
    if (!action->initWithDuration(duration)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace engine::detail
