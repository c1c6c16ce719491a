#pragma once

#include "kvlib/ui/kvSwipeBase.h"

// A paged panel: the node snaps to one of a row of steps; a release moves it to the next page
// after a long or fast enough drag. Step i lies at origin + step size x i on the x axis.
class kvSwipeStepped : public kvSwipeBase {
  public:
    static constexpr float MOVE_DURATION = 0.3f;
    // A drag of this fraction of a step, or faster than this fraction of the screen per second,
    // turns the page.
    static constexpr float PAGE_DRAG_FRACTION = 0.3f;
    static constexpr float PAGE_SPEED_FRACTION = 0.2f;

    using kvSwipeBase::Init;
    // A negative step size is turned around (reversed) so that positions stay the same.
    void Init(const engine::Rect& area, engine::Node* node, int steps, float origin, float stepSize,
              int currentStep, kvSwipeDir direction, int layer);
    void Update(float dt) override;
    bool _LaunchSwipable() override;

    // Animates to the step when it is not the current one.
    void SetCurrentStep(int step);
    void _Animate(int step);
    int GetCurrentStep() const { return _currentStep; }
    // 0 for a panel without steps.
    float GetCurrentStepAsFloat() const;
    engine::Vec2 _ComputePositionFromStep(int step) const;

    int GetNbSteps() const { return _steps; }
    bool IsReversed() const { return _reversed; }
    float GetStepSize() const { return _stepSize; }
    float GetOrigin() const { return _origin; }
    void SetMoveDuration(float duration) { _moveDuration = duration; }

    float _GetMinX() const override { return _origin; }
    float _GetMaxX() const override { return _origin + _stepSize * static_cast<float>(_steps - 1); }
    float _GetMinY() const override { return _origin; }
    float _GetMaxY() const override { return _GetMaxX(); }

  private:
    // Without steps, or with steps of no size, there is nowhere to go.
    bool _IsEmpty() const { return _steps <= 0 || _stepSize == 0; }

    int _steps = 0;
    bool _reversed = false;
    int _currentStep = 0;
    float _stepSize = 0;
    float _origin = 0;
    float _moveDuration = MOVE_DURATION;
};
