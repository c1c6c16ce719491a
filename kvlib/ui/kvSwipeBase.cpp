/*
 * Lets one touch gesture drag a node, or a stored position when there is no node. Update drives it
 * all: an idle swipe adopts the current gesture once it has moved far enough in the right
 * direction, follows it by id each frame, and on release asks _LaunchSwipable whether to coast.
 * Derived classes supply the limits and the launch.
 */
#include "kvlib/ui/kvSwipeBase.h"

#include "kvlib/core/kvGesture.h"
#include "kvlib/core/kvInput.h"
#include "kvlib/ui/actions/kvTween.h"
#include "kvlib/ui/kvSwipes.h"

#include "engine/core/Log.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Node.h"

#include <cmath>

// Move callbacks hold a weak reference to this shared cell instead of a raw this, so one that
// outlives the swipe finds nothing to write to.
kvSwipeBase::kvSwipeBase() : _self(std::make_shared<kvSwipeBase*>(this)) {
    if (kvSwipes* swipes = kvSwipes::Get())
        swipes->Add(this);
    else
        engine::log("no kvSwipes for this swipe");
}

kvSwipeBase::~kvSwipeBase() {
    *_self = nullptr;
    if (kvSwipes* swipes = kvSwipes::Get()) swipes->Remove(this);
}

std::string kvSwipeBase::_StateToStr(int32_t state) {
    switch (state) {
    case SWIPE_JUST_ACTIVE:
        return "just_active";
    case SWIPE_ACTIVE:
        return "active";
    case SWIPE_LAUNCHED:
        return "launched";
    case SWIPE_OFF:
        return "off";
    case SWIPE_DISABLED:
        return "disabled";
    default:
        return "unknown";
    }
}

void kvSwipeBase::Init(const engine::Rect& area, engine::Node* node, int layer) {
    _gesture = nullptr;
    _following = false;
    _state = SWIPE_OFF;
    _node = node;
    _area = area;
    // Written as a negation so that NaN sizes are caught too. The problem is only logged; set-up
    // carries on.
    if (!(area.size.width > 0 && area.size.height > 0)) engine::log("invalid swipe area");
    _layer = layer;
    // A finger already down at this point cannot start a drag; all touches must be lifted first.
    _waitForRelease = true;
}

void kvSwipeBase::Reset() {
    _state = SWIPE_OFF;
    _gesture = nullptr;
    _following = false;
}

void kvSwipeBase::Disable() {
    // Must come before the node is dropped, since kvSwipe needs it to stop the running move, and
    // before the state is set, since kvSwipe sets it to off.
    _StopLaunch();
    _state = SWIPE_DISABLED;
    _node = nullptr;
    _gesture = nullptr;
    _following = false;
}

engine::Vec2 kvSwipeBase::GetSwipablePosition() const {
    // The stored position is used only while there is no node; the two are not synchronised.
    return _node ? _node->getPosition() : _storedPosition;
}

void kvSwipeBase::SetSwipablePosition(engine::Vec2 position) {
    if (_node)
        _node->setPosition(position);
    else
        _storedPosition = position;
}

void kvSwipeBase::EnsureSwipableIsInBounds() {
    if (!_node) return;
    engine::Vec2 p = _node->getPosition();
    // Only the axes the swipe may move along are clamped; the other coordinate keeps its value.
    if (_direction == SWIPE_HORIZONTAL || _direction == SWIPE_BOTH) {
        if (p.x < _GetMinX()) p.x = _GetMinX();
        if (p.x > _GetMaxX()) p.x = _GetMaxX();
    }
    if (_direction == SWIPE_VERTICAL || _direction == SWIPE_BOTH) {
        if (p.y < _GetMinY()) p.y = _GetMinY();
        if (p.y > _GetMaxY()) p.y = _GetMaxY();
    }
    _node->setPosition(p);
}

bool kvSwipeBase::IsAnySwipeActionRunning() const {
    // Counts every action on the node, including those started elsewhere.
    return _node && _node->getNumberOfRunningActions() > 0;
}

void kvSwipeBase::_RunMoveAction(engine::Vec2 target, float duration) {
    if (!_node) return;
    // Stopping by tag replaces an earlier move but leaves the node's other actions running.
    _node->stopAllActionsByTag(MOVE_ACTION_TAG);
    std::weak_ptr<kvSwipeBase*> self = _self;
    engine::ActionInterval* move = kvTween::Tween(engine::MoveTo::create(duration, target), QUART_OUT);
    engine::CallFunc* done = engine::CallFunc::create([self] {
        if (auto alive = self.lock(); alive && *alive) {
            (*alive)->_moveAction = nullptr;
            (*alive)->_state = SWIPE_OFF;
        }
    });
    engine::Sequence* sequence = move ? engine::Sequence::create({move, done}) : nullptr;
    if (!sequence) return;
    sequence->setTag(MOVE_ACTION_TAG);
    _moveAction = sequence;
    _node->runAction(sequence);
}

// Scales only the part beyond a limit, so there is no jump at the edge: with max 100, a value of
// 120 gives 100 + 20 * STRETCH.
float kvSwipeBase::_Stretch(float value, float min, float max) {
    if (value < min) return min - STRETCH * (min - value);
    if (value > max) return max + STRETCH * (value - max);
    return value;
}

void kvSwipeBase::_CheckForEnablingGesture() {
    kvSwipes* swipes = kvSwipes::Get();
    const kvGesture* gesture = swipes ? swipes->GetCurrentGesture() : nullptr;
    if (!gesture) return;
    float measure = 0;
    switch (_direction) {
    case SWIPE_HORIZONTAL:
        // The gesture must lean clearly to this swipe's axis. On a tie neither a horizontal nor a
        // vertical swipe starts, and a later frame may still decide.
        if (std::fabs(gesture->GetLargestX()) <= std::fabs(gesture->GetLargestY())) return;
        measure = std::fabs(gesture->GetLargestX());
        break;
    case SWIPE_VERTICAL:
        if (std::fabs(gesture->GetLargestY()) <= std::fabs(gesture->GetLargestX())) return;
        measure = std::fabs(gesture->GetLargestY());
        break;
    default:
        measure = gesture->GetLargestDisplacement().length();
        break;
    }
    if (measure <= START_DISTANCE) return;
    _state = SWIPE_JUST_ACTIVE;
    _following = true;
    // The id is kept because the pointer is looked up again every frame.
    _followedId = gesture->GetId();
    _gesture = gesture;
    engine::Vec2 position = GetSwipablePosition();
    // The gesture has already travelled when it is adopted, so that distance is taken off to avoid
    // a jump: a node at 100 with a distance of 12 starts from 88, and 88 + 12 puts it back at 100.
    _startPosition = position - gesture->GetDistance();
    // The axis that is not dragged is pinned to the node's present coordinate.
    if (_direction == SWIPE_HORIZONTAL) _startPosition.y = position.y;
    if (_direction == SWIPE_VERTICAL) _startPosition.x = position.x;
}

void kvSwipeBase::Update(float) {
    if (_state == SWIPE_DISABLED) return;
    // The just-active state thus lasts from the frame of adoption to the next Update.
    if (_state == SWIPE_JUST_ACTIVE) _state = SWIPE_ACTIVE;
    // Layer -1 matches whatever layer is current.
    const bool layerMatches = _layer == -1 || _layer == kvInput::CurrentButtonLayer();

    if (!_following && layerMatches) {
        kvInput* input = kvInput::Get();
        if (!input || input->GetNbTouchesDown() == 0) {
            // No touches are down, so the wait set by Init is over and the next touch may start a
            // drag.
            _waitForRelease = false;
            return;
        }
        if (_waitForRelease) return;
        _CheckForEnablingGesture();
    }
    // A gesture adopted just above passes this check and moves the node in the same frame.
    if (!_following) return;

    // The gesture is looked up again every frame; one that vanished counts as released.
    kvSwipes* swipes = kvSwipes::Get();
    const kvGesture* gesture = swipes ? swipes->GetCurrentGesture() : nullptr;
    // Comparing ids keeps a new gesture from being taken for the one being followed.
    _gesture = gesture && gesture->GetId() == _followedId ? gesture : nullptr;
    // A change of button layer during the drag, such as a popup opening, ends it like a release.
    if (!_gesture || _gesture->IsEnded() || !layerMatches) {
        // The launch runs before _gesture is cleared because kvSwipe reads the release speed from
        // it; a vanished gesture gives no speed.
        _state = _LaunchSwipable() ? SWIPE_LAUNCHED : SWIPE_OFF;
        _following = false;
        _gesture = nullptr;
        return;
    }

    engine::Vec2 d = _gesture->GetDistance();
    // Computed from the fixed start rather than the last position, so stretching does not build up
    // from frame to frame.
    engine::Vec2 p = _startPosition + d;
    // A swipe in both directions matches neither branch and follows the finger without stretching.
    if (_direction == SWIPE_HORIZONTAL) {
        p.y = _startPosition.y;
        p.x = _Stretch(p.x, _GetMinX(), _GetMaxX());
    } else if (_direction == SWIPE_VERTICAL) {
        p.x = _startPosition.x;
        p.y = _Stretch(p.y, _GetMinY(), _GetMaxY());
    }
    SetSwipablePosition(p);
}
