#pragma once

#include "engine/core/Geometry.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Every `create` returns an autoreleased action, or null (with a log line) for a bad duration.
// Start values are read from the target when the action starts.

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 _delta, _start;
};

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

  private:
    Vec2 _end;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float _endX = 1, _endY = 1, _startX = 1, _startY = 1;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float _delta = 0, _start = 0;
};

// Turns the short way round to the angle.
class RotateTo : public RotateBy {
  public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

  private:
    float _end = 0;
};

} // namespace engine
