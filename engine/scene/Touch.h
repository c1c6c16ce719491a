#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

// One finger. Locations are GL coordinates: bottom-left origin, screen pixels.
class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& location);

    int getId() const { return _id; }
    const Vec2& getLocation() const { return _location; }
    // Where it was before the last move (the start location until it moves).
    const Vec2& getPreviousLocation() const { return _previous; }
    const Vec2& getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }

    // Records a move.
    void moveTo(const Vec2& location);

  private:
    Touch() = default;

    int _id = 0;
    Vec2 _location, _previous, _start;
};

} // namespace engine
