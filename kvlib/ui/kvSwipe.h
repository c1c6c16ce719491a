#pragma once

#include "kvlib/ui/kvSwipeBase.h"

// A free panel: dragged between a minimum and a maximum position, coasting with inertia after
// a release and springing back inside its limits.
class kvSwipe : public kvSwipeBase {
  public:
    // Speed lost per second, and five times that while beyond a vertical limit.
    static constexpr float DECELERATION = 5;
    static constexpr float OUT_OF_BOUNDS_DECELERATION_FACTOR = 5;
    static constexpr float BOUNCE_DURATION = 0.4f;

    using kvSwipeBase::Init;
    // Corners a and b give the limits; all zero leaves them and lets the node move freely.
    void Init(const engine::Rect& area, engine::Node* node, engine::Vec2 a, engine::Vec2 b, bool inertia,
              int layer);
    void Update(float dt) override;
    bool _LaunchSwipable() override;
    void _StopLaunch() override;

    // Limits and the direction they imply.
    void SetMaxSwipablePositions(engine::Vec2 a, engine::Vec2 b);
    // Limits only.
    void _CheckMinMax(engine::Vec2 a, engine::Vec2 b);
    // Vertical panels only: settles a node beyond a limit back onto it. True when it started.
    bool _RunActionIfOutOfBounds();

    float _GetMinX() const override { return _minX; }
    float _GetMaxX() const override { return _maxX; }
    float _GetMinY() const override { return _minY; }
    float _GetMaxY() const override { return _maxY; }
    float GetVelocity() const { return _velocity; }
    float GetDeceleration() const { return _deceleration; }
    void SetDeceleration(float deceleration) { _deceleration = deceleration; }
    bool IsInertiaEnabled() const { return _inertia; }

  private:
    float _velocity = 0;
    float _deceleration = DECELERATION;
    bool _inertia = true;
    float _minX = 0, _minY = 0, _maxX = 0, _maxY = 0;
};
