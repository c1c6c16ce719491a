/*
 * Default behaviour for actions: keep the target, do no work, be done at once.
 */
#include "engine/scene/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
}
void Action::stop() {
    _target = nullptr;
}
void Action::step(float) {}
void Action::update(float) {}
bool Action::isDone() const {
    return true;
}

} // namespace engine
