#pragma once

#include "engine/core/Geometry.h"

#include <vector>

// One finger on the screen: the path it took (screen pixels, with the time spent at each place),
// its largest displacement from where it started, and its recent velocity.
class kvGesture {
  public:
    struct Position {
        engine::Vec2 point;
        float time = 0;
    };

    kvGesture() = default;
    kvGesture(int id, int layer) : _id(id), _layer(layer) {}

    // Consecutive identical points merge into one entry whose time grows.
    void AddPosition(engine::Vec2 point, float dt);
    // Pixels per second over roughly the last tenth of a second or centimetre.
    engine::Vec2 GetVelocity() const;
    // Last position minus first; zero with fewer than two positions.
    engine::Vec2 GetDistance() const;

    int GetId() const { return _id; }
    int GetLayer() const { return _layer; }
    float GetDuration() const { return _duration; }
    bool IsEnded() const { return _ended; }
    void SetEnded(bool ended) { _ended = ended; }
    bool IsNew() const { return _new; }
    void SetNew(bool isNew) { _new = isNew; }

    const std::vector<Position>& GetPositions() const { return _positions; }
    // Replace single entries; the renderer uses these to move the ends into its own pixels.
    void SetFirstPosition(engine::Vec2 point);
    void SetLastPosition(engine::Vec2 point);
    engine::Vec2 GetFirstPosition() const;
    engine::Vec2 GetLastPosition() const;

    engine::Vec2 GetLargestDisplacement() const { return _largestDisplacement; }
    float GetLargestX() const { return _largestX; }
    float GetLargestY() const { return _largestY; }

    // How far back the velocity looks, in seconds and centimetres.
    static constexpr float VELOCITY_WINDOW = 0.1f;
    static constexpr float VELOCITY_DISTANCE_CM = 1.0f;

  private:
    int _id = -1;
    float _duration = 0;
    bool _ended = false;
    int _layer = 0;
    std::vector<Position> _positions;
    bool _new = true;
    engine::Vec2 _largestDisplacement;
    float _largestX = 0;
    float _largestY = 0;
};
