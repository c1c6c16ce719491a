/*
 * Gathers a finger's path as points with times, tracks the largest displacement as points arrive,
 * and works out distance and velocity on request.
 */
#include "kvlib/core/kvGesture.h"

#include "kvlib/core/kvGraphics.h"

#include <cmath>

void kvGesture::AddPosition(engine::Vec2 point, float dt) {
    _duration += dt;
    if (!_positions.empty() && _positions.back().point == point) {
        _positions.back().time += dt;
        return;
    }
    _positions.push_back({point, dt});
    // The largest values stay at zero until the owner calls SetNew(false).
    if (_new) {
        _largestDisplacement = {};
        _largestX = 0;
        _largestY = 0;
        return;
    }
    engine::Vec2 d = point - _positions.front().point;
    if (d.length() > _largestDisplacement.length()) _largestDisplacement = d;
    // Sizes are compared without sign but stored with it: -30 replaces 20 and stays -30.
    if (std::fabs(d.x) > std::fabs(_largestX)) _largestX = d.x;
    if (std::fabs(d.y) > std::fabs(_largestY)) _largestY = d.y;
}

engine::Vec2 kvGesture::GetVelocity() const {
    if (_positions.size() < 2) return {};
    kvGraphics* graphics = kvGraphics::Get();
    float centimetre = graphics ? graphics->CentimetersToPixels(VELOCITY_DISTANCE_CM)
                                : VELOCITY_DISTANCE_CM * kvGraphics::DEFAULT_DPI / 2.54f;
    const Position& last = _positions.back();
    float t = last.time;
    engine::Vec2 d;
    // Walks back from the second-last point until the time or distance limit is passed. With x at
    // 0, 10 and 30, each held 0.06 s, it stops at 10 after 0.12 s and gives 20 / 0.12, about 167
    // pixels per second, if a centimetre is over 20 pixels.
    for (size_t i = _positions.size() - 1; i-- > 0;) {
        t += _positions[i].time;
        d = last.point - _positions[i].point;
        if (t > VELOCITY_WINDOW || d.length() >= centimetre) break;
    }
    // Frames of zero length (the first one after a resume) must not turn into infinities.
    if (t <= 0) return {};
    return d / t;
}

engine::Vec2 kvGesture::GetDistance() const {
    if (_positions.size() < 2) return {};
    return _positions.back().point - _positions.front().point;
}

void kvGesture::SetFirstPosition(engine::Vec2 point) {
    if (!_positions.empty()) _positions.front().point = point;
}

void kvGesture::SetLastPosition(engine::Vec2 point) {
    if (!_positions.empty()) _positions.back().point = point;
}

engine::Vec2 kvGesture::GetFirstPosition() const {
    return _positions.empty() ? engine::Vec2() : _positions.front().point;
}

engine::Vec2 kvGesture::GetLastPosition() const {
    return _positions.empty() ? engine::Vec2() : _positions.back().point;
}
