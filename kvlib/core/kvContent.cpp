/*
 * Holds the default life of a loadable item: Load completes at once, LoadUpdate only adds up time,
 * and Unload resets the state. Subclasses with slower work replace these, and FullLoad drives them
 * to the end in one blocking call.
 */
#include "kvlib/core/kvContent.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

#include <algorithm>

kvContent::kvContent(std::string name, bool keep, float duration)
    : _name(std::move(name)), _duration(duration), _keep(keep) {}

void kvContent::Load() {
    _elapsed = 0;
    _state = LOADED;
}

void kvContent::LoadUpdate(float dt) { _elapsed += dt; }

void kvContent::Unload() { _state = UNLOADED; }

void kvContent::FullLoad() {
    Load();
    // Asynchronous items finish through the main-thread queue, so run it while waiting,
    // and give up instead of spinning forever on a request that never completes.
    constexpr double MAX_WAIT_SECONDS = 10;
    double start = engine::Clock::monotonicSeconds();
    while (!IsLoaded()) {
        LoadUpdate(0);
        if (IsLoaded()) break;
        engine::MainThreadQueue::getInstance().drain();
        if (engine::Clock::monotonicSeconds() - start > MAX_WAIT_SECONDS) {
            engine::log("could not fully load %s", _name.c_str());
            // After a timeout the item is still not loaded, so a caller that depends on it has to
            // check IsLoaded.
            return;
        }
        engine::Clock::sleepFor(0.001);
    }
}

unsigned kvContent::GetNbLoadSteps() const {
    if (_duration == 0) return 1;
    float steps = _duration / LOAD_STEP;
    // Fractions are dropped: 0.25 s gives 2 steps, and a duration below one LOAD_STEP gives 0.
    return steps > 0 ? static_cast<unsigned>(steps) : 0;
}

unsigned kvContent::GetCurLoadStep() const {
    float elapsedSteps = _elapsed / LOAD_STEP;
    unsigned done = elapsedSteps > 0 ? static_cast<unsigned>(elapsedSteps) : 0;
    unsigned last = GetNbLoadSteps() > 0 ? GetNbLoadSteps() - 1 : 0;
    // Capped at the last step, so an item running over its duration still counts as one step to
    // do: with 2 steps and 0.5 s elapsed the result is 1, not 5.
    return std::min(done, last);
}
