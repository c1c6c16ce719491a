/*
 * Runs per-frame callbacks and interval timers for targets known only by address, after updating
 * the attached action manager. Callbacks may schedule, unschedule or reset while a tick is
 * running, so during a tick removals only set a flag and additions go to pending lists. When the
 * tick ends, _compact erases the flagged entries and merges the pending ones. Pausing is kept per
 * target in one set shared by updates and timers, separate from the entries themselves.
 */
#include "engine/scene/Scheduler.h"

#include "engine/core/FrameStages.h"

#include "engine/scene/ActionManager.h"

#include <algorithm>

namespace engine {

// The target is compared and hashed as an address, never dereferenced here, so an entry does not
// keep its target alive.
struct Scheduler::UpdateEntry {
    const void* target;
    int priority;
    uint64_t sequence;
    Callback callback;
    bool removed = false;
};

struct Scheduler::TimerEntry {
    const void* target;
    std::string key;
    float interval;
    Callback callback;
    double elapsed = 0; // double so that many small frames add up without drift
    bool removed = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler* Scheduler::getDefault() {
    // Never destroyed: nodes released during static destruction may still unschedule.
    static Scheduler* instance = [] {
        auto* s = new Scheduler();
        s->setActionManager(ActionManager::getDefault());
        return s;
    }();
    return instance;
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback) {
    // Flags the old entry instead of overwriting it, because that entry's callback may be the one
    // now running.
    _removeUpdate(target);
    auto entry =
        std::make_shared<UpdateEntry>(UpdateEntry{target, priority, ++_sequence, std::move(callback)});
    if (_ticking) {
        _pendingUpdates.push_back(std::move(entry));
    } else {
        // upper_bound places the entry after equal priorities: with 0, 0, 5 queued, a new 0 goes
        // to index 2, so ties run in scheduling order.
        auto at = std::upper_bound(_updates.begin(), _updates.end(), entry,
                                   [](const auto& a, const auto& b) { return a->priority < b->priority; });
        _updates.insert(at, std::move(entry));
    }
    if (paused) _paused.insert(target); // false keeps the target's state (it may be paused on purpose)
}

void Scheduler::unscheduleUpdate(const void* target) {
    _removeUpdate(target);
    _compact();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto live = [target](const auto& e) { return !e->removed && e->target == target; };
    return std::any_of(_updates.begin(), _updates.end(), live) ||
           std::any_of(_pendingUpdates.begin(), _pendingUpdates.end(), live);
}

void Scheduler::schedule(Callback callback, const void* target, float interval, bool paused,
                         const std::string& key) {
    _removeTimer(key, target);
    // A negative interval becomes 0, which update() treats as every tick.
    auto entry =
        std::make_shared<TimerEntry>(TimerEntry{target, key, std::max(0.0f, interval), std::move(callback)});
    (_ticking ? _pendingTimers : _timers).push_back(std::move(entry));
    if (paused) _paused.insert(target); // false keeps the target's state (it may be paused on purpose)
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    _removeTimer(key, target);
    _compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto live = [&](const auto& e) { return !e->removed && e->target == target && e->key == key; };
    return std::any_of(_timers.begin(), _timers.end(), live) ||
           std::any_of(_pendingTimers.begin(), _pendingTimers.end(), live);
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    _removeUpdate(target);
    for (auto* list : {&_timers, &_pendingTimers})
        for (auto& e : *list)
            if (e->target == target) e->removed = true;
    // Addresses can be reused, so a stale pause mark would silence a new target created at the
    // same address.
    _paused.erase(target);
    _compact();
}

void Scheduler::pauseTarget(const void* target) {
    _paused.insert(target);
}
void Scheduler::resumeTarget(const void* target) {
    _paused.erase(target);
}
bool Scheduler::isTargetPaused(const void* target) const {
    return _paused.count(target) != 0;
}

void Scheduler::update(float dt) {
    if (_ticking) return; // a tick never nests
    _ticking = true;
    if (_actionManager) {
        FrameStage stage("actions");
        _actionManager->update(dt);
    }
    // The lists do not grow during the tick (additions wait in the pending lists) and removed
    // entries are only marked, so plain index walks stay valid whatever the callbacks do.
    for (size_t i = 0; i < _updates.size(); ++i) {
        UpdateEntry& e = *_updates[i];
        if (e.removed || _paused.count(e.target)) continue;
        e.callback(dt);
    }
    for (size_t i = 0; i < _timers.size(); ++i) {
        TimerEntry& e = *_timers[i];
        // A paused timer skips the addition below, so its elapsed time freezes and it continues
        // from there once resumed.
        if (e.removed || _paused.count(e.target)) continue;
        if (e.interval <= 0) {
            e.callback(dt);
            continue;
        }
        e.elapsed += dt;
        if (e.elapsed < e.interval) continue;
        float sinceLast = static_cast<float>(e.elapsed);
        // At most one call per tick; a long frame does not cause a burst of calls.
        e.elapsed -= e.interval;
        // With interval 0.5, an elapsed 0.6 carries 0.1 into the next period; an elapsed 1.3
        // leaves 0.8, still more than an interval, so it drops to 0.
        if (e.elapsed >= e.interval) e.elapsed = 0;
        e.callback(sinceLast);
    }
    // Cleared first, since _compact returns at once while a tick is running.
    _ticking = false;
    _compact();
}

void Scheduler::reset() {
    if (_ticking) {
        // Called from a callback: the running walk must keep its lists.
        for (auto& e : _updates)
            e->removed = true;
        for (auto& e : _timers)
            e->removed = true;
        // The walk does not touch the pending lists, so these can be emptied at once.
        _pendingUpdates.clear();
        _pendingTimers.clear();
        _paused.clear();
        return;
    }
    _updates.clear();
    _timers.clear();
    _pendingUpdates.clear();
    _pendingTimers.clear();
    _paused.clear();
}

void Scheduler::_removeUpdate(const void* target) {
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& e : *list)
            if (e->target == target) e->removed = true;
}

void Scheduler::_removeTimer(const std::string& key, const void* target) {
    for (auto* list : {&_timers, &_pendingTimers})
        for (auto& e : *list)
            if (e->target == target && e->key == key) e->removed = true;
}

// Erasing during a tick would shift the indexes update() walks and could destroy a callback while
// it runs, so the work waits until the tick has ended.
void Scheduler::_compact() {
    if (_ticking) return;
    auto removed = [](const auto& e) { return e->removed; };
    std::erase_if(_updates, removed);
    std::erase_if(_timers, removed);
    for (auto& e : _pendingUpdates) {
        if (e->removed) continue;
        // Pending updates merge in the order they were added, so equal priorities keep scheduling
        // order here too.
        auto at = std::upper_bound(_updates.begin(), _updates.end(), e,
                                   [](const auto& a, const auto& b) { return a->priority < b->priority; });
        _updates.insert(at, e);
    }
    _pendingUpdates.clear();
    for (auto& e : _pendingTimers)
        if (!e->removed) _timers.push_back(e);
    _pendingTimers.clear();
}

} // namespace engine
