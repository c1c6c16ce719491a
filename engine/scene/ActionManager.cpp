/*
 * Steps actions on their nodes once per update and drops those that are done. Starting, stepping
 * and stopping can call back into the manager, so while _busy is above 0 removals only mark
 * entries and additions go to _pending. When the outermost call ends, _compact erases the marked
 * entries and merges the pending ones. Pausing is kept per target in _paused, apart from the
 * entries, so it also covers actions added later.
 */
#include "engine/scene/ActionManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

namespace {

// Keeps the entry lists from growing or shrinking while a walk holds references into them.
struct BusyScope {
    // A count, not a flag: calls nest, and only the end of the outermost scope brings it back to
    // 0.
    int& depth;
    explicit BusyScope(int& d) : depth(d) { ++depth; }
    ~BusyScope() { --depth; }
};

} // namespace

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager* ActionManager::getDefault() {
    // Never destroyed: nodes released during static destruction may still stop their actions.
    static ActionManager* instance = new ActionManager();
    return instance;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null action or target");
        return;
    }
    if (action->getTarget()) {
        log("ActionManager::addAction: action is already running");
        return;
    }
    if (paused) _paused.insert(target); // false keeps the target's state (it may be paused on purpose)
    RefPtr<Action> hold(action);
    {
        // Actions added from within the start see a busy manager and wait in _pending.
        BusyScope busy(_busy);
        action->startWithTarget(target);
    }
    (_busy ? _pending : _entries).push_back(Entry{hold, target});
    _compact();
}

void ActionManager::_remove(Entry& entry) {
    if (entry.removed) return;
    // Marked before stop, so a nested removal returns early and stop runs once. The entry may lie
    // in _pending, which can grow during stop, so the action is held locally and the entry is not
    // used afterwards.
    entry.removed = true;
    RefPtr<Action> action = entry.action;
    action->stop();
}

void ActionManager::_compact() {
    if (_busy) return;
    std::erase_if(_entries, [](const Entry& e) { return e.removed; });
    if (_pending.empty()) return;
    std::vector<Entry> pending;
    pending.swap(_pending);
    // Pending entries go behind the existing ones in the order they were added; those removed
    // while waiting are dropped.
    for (Entry& e : pending)
        if (!e.removed) _entries.push_back(std::move(e));
}

// A match in _entries wins over one in _pending. The pointer holds only until the lists change.
ActionManager::Entry* ActionManager::_findLive(const Node* target, int tag) {
    for (auto* list : {&_entries, &_pending})
        for (Entry& e : *list)
            if (!e.removed && e.target == target && e.action->getTag() == tag) return &e;
    return nullptr;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    {
        BusyScope busy(_busy);
        for (auto* list : {&_entries, &_pending})
            for (size_t i = 0; i < list->size(); ++i)
                if (!(*list)[i].removed && (*list)[i].action.get() == action) _remove((*list)[i]);
    }
    _compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    {
        BusyScope busy(_busy);
        if (Entry* e = _findLive(target, tag)) _remove(*e);
    }
    _compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    {
        BusyScope busy(_busy);
        for (auto* list : {&_entries, &_pending})
            for (size_t i = 0; i < list->size(); ++i) {
                Entry& e = (*list)[i];
                if (!e.removed && e.target == target && e.action->getTag() == tag) _remove(e);
            }
    }
    _compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    {
        BusyScope busy(_busy);
        for (auto* list : {&_entries, &_pending})
            for (size_t i = 0; i < list->size(); ++i)
                if ((*list)[i].target == target) _remove((*list)[i]);
    }
    // The pause mark goes as well, so an action added later runs unless it is added paused.
    _paused.erase(target);
    _compact();
}

void ActionManager::removeAllActions() {
    {
        BusyScope busy(_busy);
        for (auto* list : {&_entries, &_pending})
            for (size_t i = 0; i < list->size(); ++i)
                _remove((*list)[i]);
    }
    _paused.clear();
    _compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = const_cast<ActionManager*>(this)->_findLive(target, tag);
    return e ? e->action.get() : nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    // Pending entries count too, so an action added during an update shows up at once; paused ones
    // are included.
    for (auto* list : {&_entries, &_pending})
        for (const Entry& e : *list)
            if (!e.removed && e.target == target) ++n;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto* list : {&_entries, &_pending})
        for (const Entry& e : *list)
            if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    _paused.insert(target);
}
void ActionManager::resumeTarget(Node* target) {
    _paused.erase(target);
}
bool ActionManager::isTargetPaused(const Node* target) const {
    return _paused.count(target) != 0;
}

void ActionManager::update(float dt) {
    {
        BusyScope busy(_busy);
        // Additions made during the walk land in _pending and get their first step in the next
        // update. The pause check comes right before each step, so a pause set by an earlier
        // action takes effect in the same walk.
        for (size_t i = 0; i < _entries.size(); ++i) {
            Entry& e = _entries[i];
            if (e.removed || _paused.count(e.target)) continue;
            // The target survives its own removal until the step returns.
            RefPtr<Node> target(e.target);
            RefPtr<Action> action = e.action;
            action->step(dt);
            // The step may have removed its own entry. Reading e is still valid, as _entries keeps
            // its size while busy.
            if (!e.removed && action->isDone()) _remove(e);
        }
    }
    _compact();
}

} // namespace engine
