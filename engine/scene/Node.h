#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Menu;
class MenuItem;
class RenderQueue;

// A scene-graph node. Children stay sorted by (local z, order of arrival) at all times, so any
// walk in child order sees what drawing sees. A plain node is anchored at (0, 0); sprites,
// labels, nine-slices, progress timers, menu items and render textures set (0.5, 0.5) in their
// constructors. A plain node does not cascade opacity or colour to its children.
//
// Ownership: `create` returns an autoreleased node; `addChild` retains, removal releases, and the
// node is deleted at once when its count reaches 0. Code that removes nodes from inside a
// callback must hold a RefPtr on whatever it still touches afterwards.
class Node : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();

    // --- tree ---
    // Every overload ends in the virtual addChild(child, z). A child keeps its z when none is given.
    void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Exits the child if running, cleans it up when asked, then releases it.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    // Direct children only; the first in child order.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Sorted by (z, arrival). Copy it before walking if the walk may add or remove children.
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }

    // Changing z renews the order of arrival (the node goes last among equal z); setting the
    // same z again changes nothing.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    void reorderChild(Node* child, int localZOrder);
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }

    // --- geometry ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    // Normalised: (0, 0) bottom-left, (1, 1) top-right of the content.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;

    // Negative scales mirror. Every setter ends in the virtual setScale(x, y).
    void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
    void setScaleY(float scaleY) { setScale(_scaleX, scaleY); }
    // The horizontal scale (the uniform scale when both are equal).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    // Position, then -anchor * size, scale and clockwise rotation about the anchor.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // The box of (0, 0, content size) in the parent's space. Empty for a node of size 0.
    Rect getBoundingBox() const;

    // --- colour and opacity ---
    // Displayed = own value x parent's displayed / 255 when the parent cascades; else own value.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    // Whether drawing should multiply RGB by opacity; off everywhere (textures are straight alpha).
    virtual void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const { return _opacityModifyRGB; }

    // --- life cycle ---
    // onEnter: enter hook, children's onEnter, schedules and actions resume, running = true.
    // onExit: exit hook, schedules and actions pause, running = false, children's onExit.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return _running; }
    void setOnEnterCallback(std::function<void()> callback) { _onEnterCallback = std::move(callback); }
    void setOnExitCallback(std::function<void()> callback) { _onExitCallback = std::move(callback); }
    // Stops all actions and unschedules everything, here and in every descendant.
    virtual void cleanup();

    // --- actions (through ActionManager::getDefault()) ---
    // Added paused while the node is not running. Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // The first action with the tag.
    void stopActionByTag(int tag);
    // Every action with the tag.
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules (through Scheduler::getDefault()) ---
    // Calls update(dt) every frame at priority 0, after lower priorities.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Calls `callback` every `interval` seconds (0: every frame), the first time one interval
    // after scheduling, with the time since its previous call. Same key again replaces it.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses or resumes this node's schedules and actions (not its children's).
    void pause();
    void resume();

    // --- drawing ---
    // Skips invisible nodes; otherwise children with z < 0, then draw, then children z >= 0.
    virtual void visit(RenderQueue& queue, const AffineTransform& parentToWorld);
    // Pushes this node's own quads. Empty for plain nodes.
    virtual void draw(RenderQueue& queue, const AffineTransform& nodeToWorld);

    // --- kinds ---
    // Cheap tests for the kinds that per-frame walks look for, where a dynamic_cast per node would
    // cost more than the walk itself.
    virtual MenuItem* asMenuItem() { return nullptr; }
    virtual Menu* asMenu() { return nullptr; }

    // --- debugging ---
    // Run-time class name without namespace, e.g. "Node", "Sprite".
    std::string getClassName() const;
    virtual std::string getDescription() const;
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

  protected:
    Node();
    ~Node() override;

    // Called whenever displayed colour or opacity changes.
    virtual void updateColor() {}

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    bool _visible = true;
    uint8_t _realOpacity = 255, _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE, _displayedColor = Color3B::WHITE;
    bool _cascadeOpacity = false, _cascadeColor = false;
    bool _opacityModifyRGB = false;

  private:
    void _insertChild(Node* child, int localZOrder);
    void _detachChild(Node* child, bool cleanup);
    void _sortChild(Node* child);

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    int _localZOrder = 0;
    uint64_t _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    bool _running = false;
    std::function<void()> _onEnterCallback, _onExitCallback;
    void* _userData = nullptr;
};

} // namespace engine
