#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

class ActionManager;

// Per-frame callbacks. One tick (`update(dt)`) runs, in this order:
//   1. the attached action manager (system priority);
//   2. update callbacks by ascending priority, equal priorities in scheduling order;
//   3. keyed interval timers in scheduling order.
// Targets are opaque keys (nodes, services...). A paused target's callbacks are skipped.
// Anything scheduled during a tick first runs in the next tick; anything unscheduled during a
// tick (including by deleting its target) is skipped from then on.
class Scheduler {
  public:
    using Callback = std::function<void(float dt)>;
    static constexpr int PRIORITY_SYSTEM = std::numeric_limits<int>::min();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The process-wide scheduler; it drives ActionManager::getDefault().
    static Scheduler* getDefault();

    // The action manager updated first in every tick (none by default for own instances).
    void setActionManager(ActionManager* manager) { _actionManager = manager; }
    ActionManager* getActionManager() const { return _actionManager; }

    // One update callback per target: scheduling again replaces callback and priority.
    // `paused` true pauses the target; false leaves its paused state as it is.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Repeats forever every `interval` seconds (0: every tick); first call one interval after
    // scheduling, with the time since the previous call. An existing key of the target is replaced.
    void schedule(Callback callback, const void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Removes every callback of the target and forgets its paused state.
    void unscheduleAllForTarget(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    void update(float dt);

    // Drops every callback and paused state (the attached action manager stays).
    void reset();

  private:
    struct UpdateEntry;
    struct TimerEntry;

    void _removeUpdate(const void* target);
    void _removeTimer(const std::string& key, const void* target);
    void _compact();

    ActionManager* _actionManager = nullptr;
    std::vector<std::shared_ptr<UpdateEntry>> _updates; // sorted by (priority, sequence)
    std::vector<std::shared_ptr<TimerEntry>> _timers;   // in scheduling order
    std::vector<std::shared_ptr<UpdateEntry>> _pendingUpdates;
    std::vector<std::shared_ptr<TimerEntry>> _pendingTimers;
    std::unordered_set<const void*> _paused;
    uint64_t _sequence = 0;
    bool _ticking = false;
};

} // namespace engine
