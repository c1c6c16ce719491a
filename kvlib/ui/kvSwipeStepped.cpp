/*
 * Maps a row of equally spaced pages to x positions and moves the node between them. Init brings
 * the layout to a positive step size; on release _LaunchSwipable picks a page from the drag and
 * the node's position, and _Animate starts the move there. A panel without steps stays at step 0
 * and is never updated.
 */
#include "kvlib/ui/kvSwipeStepped.h"

#include "kvlib/core/kvGesture.h"
#include "kvlib/core/kvGraphics.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

#include <cmath>

void kvSwipeStepped::Init(const engine::Rect& area, engine::Node* node, int steps, float origin,
                          float stepSize, int currentStep, kvSwipeDir direction, int layer) {
    kvSwipeBase::Init(area, node, layer);
    _steps = steps;
    _origin = origin;
    _stepSize = stepSize;
    _currentStep = currentStep;
    _direction = direction;
    _reversed = false;
    if (_stepSize < 0) {
        _currentStep = _steps - 1 - _currentStep;
        // Uses the step size while it is still negative. With 4 steps, origin 0, size -100 and
        // step 1, the result is step 2, origin -300 and size 100, so the node still lies at x =
        // -100.
        _origin = _origin + static_cast<float>(_steps - 1) * _stepSize;
        _stepSize = -_stepSize;
        _reversed = true;
    }
    if (direction != SWIPE_HORIZONTAL) engine::log("unsupported direction");
    if (_IsEmpty()) {
        _currentStep = 0;
        return;
    }
    SetSwipablePosition(_ComputePositionFromStep(_currentStep));
}

void kvSwipeStepped::Update(float dt) {
    if (_IsEmpty()) return;
    kvSwipeBase::Update(dt);
}

float kvSwipeStepped::GetCurrentStepAsFloat() const {
    if (_IsEmpty()) return 0;
    return (GetSwipablePosition().x - _origin) / _stepSize;
}

engine::Vec2 kvSwipeStepped::_ComputePositionFromStep(int step) const {
    engine::Vec2 p = GetSwipablePosition();
    p.x = _origin + _stepSize * static_cast<float>(step);
    return p;
}

void kvSwipeStepped::SetCurrentStep(int step) {
    if (step != _currentStep) _Animate(step);
}

void kvSwipeStepped::_Animate(int step) {
    if (_IsEmpty()) {
        _currentStep = 0;
        return;
    }
    _RunMoveAction(_ComputePositionFromStep(step), _moveDuration);
    // The target becomes the current step at once, while the node is still on its way, so
    // GetCurrentStep tells the destination and GetCurrentStepAsFloat the actual place.
    _currentStep = step;
}

bool kvSwipeStepped::_LaunchSwipable() {
    int n = _currentStep;
    const kvGesture* gesture = _GetGesture();
    engine::Vec2 distance = gesture ? gesture->GetDistance() : engine::Vec2();
    engine::Vec2 velocity = gesture ? gesture->GetVelocity() : engine::Vec2();
    kvGraphics* graphics = kvGraphics::Get();
    float screen = graphics ? graphics->GetScreenSize().width : 0;
    bool fast = screen > 0 && std::fabs(velocity.x) / screen > PAGE_SPEED_FRACTION;
    if (distance.length() >= PAGE_DRAG_FRACTION * _stepSize || fast) {
        float p = GetCurrentStepAsFloat();
        if (distance.x > 0) {
            // Goes on to the first page not short of the node: from page 1, a node released at 2.3
            // ends on page 3, or on the last page if that comes first.
            while (p > static_cast<float>(n) && n < _steps - 1)
                ++n;
        } else {
            while (p < static_cast<float>(n) && n > 0)
                --n;
        }
    }
    _Animate(n);
    return true;
}
