#pragma once

#include "engine/core/Geometry.h"

// Follows a two-finger pinch on top of the input service's gestures. Call Update once per frame,
// after the input service's update.
class kvPinch {
  public:
    enum State { STARTED = 0, PINCHING = 1, ENDED = 2, IDLE = 3 };

    explicit kvPinch(int layer) : _layer(layer) {}

    void Update();

    // Where a pinch may start, in viewport units.
    void SetArea(const engine::Rect& area) { _area = area; }
    const engine::Rect& GetArea() const { return _area; }
    engine::Vec2 GetStartCenter() const { return _startCenter; }
    engine::Vec2 GetCenter() const { return _center; }
    float GetStartDistance() const { return _startDistance; }
    float GetDistance() const { return _distance; }
    int GetState() const { return _state; }
    int GetLayer() const { return _layer; }

  private:
    engine::Rect _area{0, 0, 1, 1};
    engine::Vec2 _startCenter;
    engine::Vec2 _center;
    float _startDistance = 0;
    float _distance = 0;
    int _state = IDLE;
    int _layer = 0;
};
