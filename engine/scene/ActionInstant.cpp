/*
 * Actions without length that do their work in update. Run on its own, an action gets there
 * through its single step; a composite calls update(1) directly and leaves step and _done aside.
 */
#include "engine/scene/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {

template <class T> T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

} // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    // Set first, so no member is written after update, whose callback may restart or release the
    // action.
    _done = true;
    update(1);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParent(true);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->_function = std::move(function);
    return autoreleased(action);
}

void CallFunc::update(float) {
    RefPtr<CallFunc> self(this); // the call may stop and release this action
    // An empty function is skipped, since calling one throws.
    if (_function) _function();
}

} // namespace engine
