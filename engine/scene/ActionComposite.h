#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/ActionInterval.h"

#include <cstddef>
#include <vector>

namespace engine {

// Members one after the other. Within one update every member whose end the progress has
// reached is completed (update(1), then stop) in order, so instants and zero-length members
// between or after finished members run in the same frame. Under an easing that overshoots,
// progress beyond 1 goes to the last member that has a length, and the zero-length members
// after it run at the real end (progress exactly 1). A member whose callback stops the
// sequence (say, by removing the target with cleanup) ends it: later members do not run.
class Sequence : public ActionInterval {
  public:
    // Null (with a log line) when a member is null. An empty sequence is a zero-length no-op.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    size_t getActionCount() const { return _members.size(); }
    FiniteTimeAction* getAction(size_t index) const { return _members[index].action.get(); }

  private:
    struct Member {
        RefPtr<FiniteTimeAction> action;
        float start = 0;
        bool started = false, stopped = false;
    };
    std::vector<Member> _members;
    size_t _tail = 0; // index of the last member with a length
};

// Members side by side, all started together; the duration is the longest member's.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

  private:
    struct Member {
        RefPtr<FiniteTimeAction> action;
        bool stopped = false;
    };
    std::vector<Member> _members;
};

// The inner action `times` times in a row (restarted on the target between runs).
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

  private:
    RefPtr<FiniteTimeAction> _inner;
    unsigned _times = 1;
    unsigned _completed = 0;
    bool _innerRunning = false;
};

// The inner action again and again; never done. Time left over when a run ends carries into
// the next run. A zero-length inner action runs once per frame.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }

    ActionInterval* getInnerAction() const { return _inner.get(); }

  private:
    RefPtr<ActionInterval> _inner;
};

} // namespace engine
