#pragma once

#include "engine/core/Ref.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs actions on their targets, in the order they were added. Actions of a paused target do
// not advance. Safe when an action's own callback stops it, stops others or removes (and so
// deletes) its target: the target is kept alive until its action's step returns, actions
// removed meanwhile are skipped, and actions added meanwhile first step in the next update.
// Every action leaving the manager, finished or stopped early, gets exactly one `stop()`.
class ActionManager {
  public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    static ActionManager* getDefault();

    // Retains the action and starts it on the target. An action already running is refused.
    // `paused` true pauses the target; false leaves its paused state as it is.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // The first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Removes the target's actions and forgets its paused state.
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

    // Stops and drops everything.
    void reset() { removeAllActions(); }

  private:
    struct Entry {
        RefPtr<Action> action;
        Node* target = nullptr;
        bool removed = false;
    };
    // Marks the entry removed and stops its action.
    void _remove(Entry& entry);
    // Drops removed entries and merges pending ones, unless a walk is in progress.
    void _compact();
    Entry* _findLive(const Node* target, int tag);

    std::vector<Entry> _entries;
    std::vector<Entry> _pending; // added while a walk is in progress
    std::unordered_set<const Node*> _paused;
    int _busy = 0; // depth of walks over _entries
};

} // namespace engine
