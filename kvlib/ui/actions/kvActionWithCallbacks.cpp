/*
 * Drives a wrapped action from its own update and fires the registered functions from the same
 * progress values. startWithTarget starts both actions and rewinds the progress. Each update first
 * calls the functions whose fraction was reached since the previous one, then passes the progress
 * to the wrapped action.
 */
#include "kvlib/ui/actions/kvActionWithCallbacks.h"

#include "engine/core/Log.h"
#include "engine/scene/ActionCreate.h"

kvActionWithCallbacks* kvActionWithCallbacks::create(engine::ActionInterval* action) {
    if (!action) {
        engine::log("kvActionWithCallbacks needs an action");
        return nullptr;
    }
    auto* result = new kvActionWithCallbacks();
    result->_inner = action;
    return engine::detail::finishInterval(result, action->getDuration());
}

void kvActionWithCallbacks::AddCallback(float fraction, Callback callback) {
    _callbacks.emplace_back(fraction, std::move(callback));
}

void kvActionWithCallbacks::startWithTarget(engine::Node* target) {
    if (!target || !_inner) {
        engine::log("kvActionWithCallbacks started without a target or an action");
        return;
    }
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
    _innerRunning = true;
    _lastProgress = 0;
}

void kvActionWithCallbacks::update(float t) {
    if (!_target) {
        return;
    }
    // A callback may add callbacks, stop this action or delete the target: walk the callbacks
    // present now by index, keep this action alive, and end the update once it is stopped.
    engine::RefPtr<kvActionWithCallbacks> self(this);
    float last = _lastProgress;
    size_t count = _callbacks.size();
    for (size_t i = 0; i < count; ++i) {
        float fraction = _callbacks[i].first;
        // The range includes last and excludes t: after updates at 0.4 and 0.6 a callback at 0.5
        // has run, while one at 0.6 waits for the next update, whose range begins there.
        if (last <= fraction && fraction < t) {
            // Copied because a callback that adds another may reallocate the vector while it is
            // running.
            Callback callback = _callbacks[i].second;
            if (callback) {
                callback();
            }
            if (!_target) {
                return;
            }
        }
    }
    _lastProgress = t;
    if (_innerRunning) {
        _inner->update(t);
    }
}

void kvActionWithCallbacks::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}
