/*
 * Adds limits, inertia and a spring back to the dragging done by kvSwipeBase. On release the base
 * calls _LaunchSwipable, which either starts a move back to the limit or takes over the gesture's
 * speed. Update then slows that speed frame by frame until the panel stops.
 */
#include "kvlib/ui/kvSwipe.h"

#include "kvlib/core/kvGesture.h"
#include "kvlib/core/kvGraphics.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace {
float OneCentimetre() {
    kvGraphics* graphics = kvGraphics::Get();
    // An inch is 2.54 cm, so dividing the default DPI by it gives pixels per centimetre.
    return graphics ? graphics->CentimetersToPixels(1) : kvGraphics::DEFAULT_DPI / 2.54f;
}
} // namespace

void kvSwipe::Init(const engine::Rect& area, engine::Node* node, engine::Vec2 a, engine::Vec2 b, bool inertia,
                   int layer) {
    kvSwipeBase::Init(area, node, layer);
    _velocity = 0;
    _inertia = inertia;
    if (a.x == 0 && a.y == 0 && b.x == 0 && b.y == 0)
        _direction = SWIPE_BOTH;
    else
        SetMaxSwipablePositions(a, b);
    EnsureSwipableIsInBounds();
}

void kvSwipe::_CheckMinMax(engine::Vec2 a, engine::Vec2 b) {
    _minX = std::min(a.x, b.x);
    _maxX = std::max(a.x, b.x);
    _minY = std::min(a.y, b.y);
    _maxY = std::max(a.y, b.y);
}

void kvSwipe::SetMaxSwipablePositions(engine::Vec2 a, engine::Vec2 b) {
    _CheckMinMax(a, b);
    // The axis with a range decides: (0, 0) and (0, 300) give vertical, (0, 0) and (200, 0)
    // horizontal. Equal corners count as vertical with no room to move.
    if (_minX == _maxX)
        _direction = SWIPE_VERTICAL;
    else if (_minY != _maxY)
        _direction = SWIPE_BOTH;
    else
        _direction = SWIPE_HORIZONTAL;
}

bool kvSwipe::_RunActionIfOutOfBounds() {
    if (_direction != SWIPE_VERTICAL) {
        engine::log("not supported");
        return false;
    }
    if (!_node) return false;
    engine::Vec2 p = _node->getPosition();
    if (p.y < _minY) {
        _RunMoveAction({p.x, _minY}, BOUNCE_DURATION);
        return true;
    }
    if (p.y > _maxY) {
        _RunMoveAction({p.x, _maxY}, BOUNCE_DURATION);
        return true;
    }
    return false;
}

bool kvSwipe::_LaunchSwipable() {
    _velocity = 0;
    // The limit check comes first, so a vertical panel released beyond its limit springs back
    // instead of coasting.
    if (_node && !_RunActionIfOutOfBounds() && _inertia) {
        const kvGesture* gesture = _GetGesture();
        engine::Vec2 velocity = gesture ? gesture->GetVelocity() : engine::Vec2();
        _velocity = _direction == SWIPE_HORIZONTAL ? velocity.x : velocity.y;
    }
    return _velocity != 0;
}

void kvSwipe::_StopLaunch() {
    if (_moveAction && _node) _node->stopAllActionsByTag(MOVE_ACTION_TAG);
    // Cleared by hand because a stopped sequence does not reach its closing callback.
    _moveAction = nullptr;
    if (_state == SWIPE_LAUNCHED) _velocity = 0;
    _state = SWIPE_OFF;
}

void kvSwipe::Update(float dt) {
    // The base goes first, so a release it notices starts coasting in this same frame.
    kvSwipeBase::Update(dt);
    if (_state != SWIPE_LAUNCHED || !_node || _velocity == 0) return;
    float deceleration = _deceleration;
    if (_direction == SWIPE_VERTICAL) {
        float y = _node->getPositionY();
        if (y < _minY || y > _maxY) deceleration *= OUT_OF_BOUNDS_DECELERATION_FACTOR;
    }
    // With deceleration 5 and a 0.02 s frame, 0.9 of the speed remains, or 0.5 beyond a vertical
    // limit. The clamp keeps a long frame from reversing the motion: 0.3 s would give -0.5 and
    // becomes 0.
    _velocity *= std::clamp(1 - deceleration * dt, 0.0f, 1.0f);
    engine::Vec2 p = _node->getPosition();
    if (_direction == SWIPE_HORIZONTAL)
        p.x += _velocity * dt;
    else if (_direction == SWIPE_VERTICAL)
        p.y += _velocity * dt;
    _node->setPosition(p);
    if (std::fabs(_velocity) < OneCentimetre()) {
        _velocity = 0;
        // When a spring back starts, the state stays launched until the move's closing callback
        // turns it off.
        if (!_RunActionIfOutOfBounds()) _state = SWIPE_OFF;
    }
}
