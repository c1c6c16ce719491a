/*
 * Runs a stored function as a loading item, marking the item loaded before the call.
 */
#include "kvlib/core/kvContentFunc.h"

#include "engine/core/Log.h"

kvContentFunc::kvContentFunc(std::string name, bool keep, float duration, std::function<void()> function)
    : kvContent(std::move(name), keep, duration), _function(std::move(function)) {}

void kvContentFunc::Load() {
    _SetElapsed(0);
    _SetState(LOADED);
    // Calling an empty std::function would throw, so that case is logged instead.
    if (_function) {
        _function();
    } else {
        engine::log("kvContentFunc %s has no function", GetName().c_str());
    }
}
