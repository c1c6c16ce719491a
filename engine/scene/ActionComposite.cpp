#include "engine/scene/ActionComposite.h"

#include "engine/core/Log.h"
#include "engine/scene/ActionCreate.h"

#include <algorithm>

namespace engine {

// Every composite checks `_target` after each call into a member: a member's callback may have
// stopped the composite (stop() clears the target), and then the step must end at once.

namespace {

// Progress is a float fraction of the whole; a boundary that the elapsed time reached exactly
// may come out a hair short. This much short still counts as reached.
constexpr float SLACK = 1e-5f;

} // namespace

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        log("Sequence: null action");
        return nullptr;
    }
    auto* sequence = new Sequence();
    float start = 0;
    for (FiniteTimeAction* action : actions) {
        sequence->_members.push_back(Member{RefPtr<FiniteTimeAction>(action), start});
        start += action->getDuration();
    }
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i]->getDuration() > 0) sequence->_tail = i;
    return detail::finishInterval(sequence, start);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Member& m : _members)
        m.started = m.stopped = false;
}

void Sequence::update(float t) {
    const float now = t * _duration;
    const float slack = SLACK * std::max(1.0f, _duration);
    const size_t count = _members.size();
    // Overshooting progress is above 1 by far more than this.
    const bool atEnd = t >= 1 && t < 1 + SLACK;
    for (size_t i = 0; i < count; ++i) {
        Member& m = _members[i];
        if (m.stopped) continue;
        // The first member takes progress below 0 too (an easing that undershoots).
        if (i > 0 && now < m.start - slack) return;
        // The tail (the last member with a length and the zero-length ones after it) completes
        // only at the sequence's end: an easing overshoot past 1 goes to that last member, and
        // the instants after it wait for the real end.
        const bool inTail = i >= _tail;
        if (inTail && i > _tail && !atEnd) return;
        FiniteTimeAction* action = m.action.get();
        if (!m.started) {
            m.started = true;
            action->startWithTarget(_target);
            if (!_target) return;
        }
        const float duration = action->getDuration();
        const bool complete = duration <= 0 || (inTail ? atEnd : now >= m.start + duration - slack);
        if (!complete) {
            action->update((now - m.start) / duration);
            return;
        }
        action->update(1);
        if (!_target) return;
        if (!m.stopped) {
            m.stopped = true;
            action->stop();
        }
        if (!_target) return;
    }
}

void Sequence::stop() {
    for (Member& m : _members) {
        if (m.started && !m.stopped) {
            m.stopped = true;
            m.action->stop();
        }
    }
    ActionInterval::stop();
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        log("Spawn: null action");
        return nullptr;
    }
    auto* spawn = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* action : actions) {
        spawn->_members.push_back(Member{RefPtr<FiniteTimeAction>(action)});
        longest = std::max(longest, action->getDuration());
    }
    return detail::finishInterval(spawn, longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Member& m : _members)
        m.stopped = true;
    for (Member& m : _members) {
        m.stopped = false;
        m.action->startWithTarget(target);
        if (!_target) return;
    }
}

void Spawn::update(float t) {
    const float now = t * _duration;
    const float slack = SLACK * std::max(1.0f, _duration);
    for (Member& m : _members) {
        if (m.stopped) continue;
        FiniteTimeAction* action = m.action.get();
        float duration = action->getDuration();
        float local = duration > 0 ? now / duration : 1.0f;
        if (now < duration - slack || (duration > 0 && duration >= _duration)) {
            // The longest members take overshoot beyond 1; shorter ones end at 1.
            action->update(local);
            if (!_target) return;
            continue;
        }
        action->update(1);
        if (!_target) return;
        if (!m.stopped) {
            m.stopped = true;
            action->stop();
        }
        if (!_target) return;
    }
}

void Spawn::stop() {
    for (Member& m : _members) {
        if (!m.stopped) {
            m.stopped = true;
            m.action->stop();
        }
    }
    ActionInterval::stop();
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        log("Repeat: null action");
        return nullptr;
    }
    auto* repeat = new Repeat();
    repeat->_inner = action;
    repeat->_times = times;
    return detail::finishInterval(repeat, action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _innerRunning = false;
    if (_times == 0) return;
    _innerRunning = true;
    _inner->startWithTarget(target);
}

void Repeat::update(float t) {
    if (_times == 0 || !_innerRunning) return;
    // Progress in runs of the inner action; a zero-length inner action completes every run at once.
    const float runs = _duration > 0 ? t * static_cast<float>(_times) : static_cast<float>(_times);
    const float slack = SLACK * std::max(1.0f, static_cast<float>(_times));
    while (_completed + 1 < _times && runs >= static_cast<float>(_completed + 1) - slack) {
        _inner->update(1);
        if (!_target) return;
        _innerRunning = false;
        _inner->stop();
        if (!_target) return;
        ++_completed;
        _innerRunning = true;
        _inner->startWithTarget(_target);
        if (!_target) return;
    }
    float local = _inner->getDuration() > 0 ? runs - static_cast<float>(_completed) : 1.0f;
    _inner->update(local);
}

void Repeat::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        log("RepeatForever: null action");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    repeat->_inner = action;
    repeat->autorelease();
    return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    // A long frame may cover several runs; the bound keeps a tiny inner action from spinning.
    for (int runs = 0; _target && _inner->isDone() && runs < 1000; ++runs) {
        float over = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        if (!_target) return;
        _inner->startWithTarget(_target);
        if (!_target || _inner->getDuration() <= 0) return; // zero length: one run per frame
        _inner->step(0);                                    // the run's first step, t = 0
        if (!_target || over <= 0) return;
        _inner->step(over);
    }
}

void RepeatForever::stop() {
    if (_inner->getTarget()) _inner->stop();
    Action::stop();
}

} // namespace engine
