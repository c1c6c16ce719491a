#pragma once

#include "engine/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Node;
class Action;
} // namespace engine
class kvGesture;

enum kvSwipeState : int32_t {
    SWIPE_JUST_ACTIVE = 0,
    SWIPE_ACTIVE = 1,
    SWIPE_LAUNCHED = 2,
    SWIPE_OFF = 3,
    SWIPE_DISABLED = 4,
};

enum kvSwipeDir : int32_t {
    SWIPE_HORIZONTAL = 0,
    SWIPE_VERTICAL = 1,
    SWIPE_BOTH = 2,
};

// A node the player drags with one finger: the panel watches the current gesture, starts a drag
// after enough movement along its axis, moves the node with the finger (stretching beyond its
// limits) and settles it on release. Panels register with kvSwipes, which updates them.
class kvSwipeBase {
  public:
    // Movement along the axis before a drag starts.
    static constexpr float START_DISTANCE = 5;
    // How much of the movement beyond a limit the node follows.
    static constexpr float STRETCH = 0.3f;
    static constexpr int MOVE_ACTION_TAG = 29468;

    kvSwipeBase();
    kvSwipeBase(const kvSwipeBase&) = delete;
    kvSwipeBase& operator=(const kvSwipeBase&) = delete;
    virtual ~kvSwipeBase();

    // The node is not owned. Touches already down are ignored until every finger is lifted.
    virtual void Init(const engine::Rect& area, engine::Node* node, int layer);
    virtual void Update(float dt);
    // Called on release; true when the panel keeps moving by itself.
    virtual bool _LaunchSwipable() { return false; }
    virtual void _StopLaunch() {}
    virtual float _GetMinX() const = 0;
    virtual float _GetMaxX() const = 0;
    virtual float _GetMinY() const = 0;
    virtual float _GetMaxY() const = 0;

    void Reset();
    // Does nothing afterwards until initialised again.
    void Disable();

    engine::Vec2 GetSwipablePosition() const;
    void SetSwipablePosition(engine::Vec2 position);
    void EnsureSwipableIsInBounds();
    bool IsAnySwipeActionRunning() const;
    void _RunMoveAction(engine::Vec2 target, float duration);

    kvSwipeState GetState() const { return _state; }
    bool IsDragging() const { return _state == SWIPE_JUST_ACTIVE || _state == SWIPE_ACTIVE; }
    kvSwipeDir GetDirection() const { return _direction; }
    void SetDirection(kvSwipeDir direction) { _direction = direction; }
    int GetLayer() const { return _layer; }
    engine::Node* GetNode() const { return _node; }
    const engine::Rect& GetArea() const { return _area; }
    bool IsWaitingForRelease() const { return _waitForRelease; }

    static std::string _StateToStr(int32_t state);

  protected:
    void _CheckForEnablingGesture();
    // The gesture being followed this frame, or null.
    const kvGesture* _GetGesture() const { return _gesture; }
    static float _Stretch(float value, float min, float max);

    engine::Node* _node = nullptr;
    engine::Vec2 _storedPosition;
    engine::Rect _area;
    engine::Vec2 _startPosition;
    int _layer = 0;
    bool _waitForRelease = true;
    kvSwipeDir _direction = SWIPE_BOTH;
    kvSwipeState _state = SWIPE_DISABLED;
    engine::Action* _moveAction = nullptr;
    // Lets a settle animation outliving its panel finish without calling into it.
    std::shared_ptr<kvSwipeBase*> _self;

  private:
    const kvGesture* _gesture = nullptr;
    bool _following = false;
    int _followedId = -1;
};
