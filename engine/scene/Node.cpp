/*
 * The scene tree: nodes own their children by reference count, keep them sorted for drawing, and
 * pass transforms, colour and opacity down to them. Adding a child to a running node enters it at
 * once; removing it runs exit, then optional cleanup, then release. Actions and schedules live in
 * the shared ActionManager and Scheduler, keyed by the node, and are paused whenever the node is
 * not running. Hooks may change the tree, so life cycle walks use snapshots and keep the node
 * itself alive.
 */
#include "engine/scene/Node.h"

#include "engine/core/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <numbers>
#include <typeinfo>

namespace engine {

namespace {

// One counter serves all nodes, so arrival numbers are unique and a later number always means a
// later arrival.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// Smaller z first, then earlier arrival. As arrivals are unique, two different nodes do not tie,
// which gives the binary searches below one definite position.
bool childOrder(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// Strong references to the children as they are now, for walks whose callbacks may change the tree.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}

} // namespace

Node* Node::create() {
    auto* node = new Node();
    node->autorelease();
    return node;
}

Node::Node() : _orderOfArrival(nextArrival()) {}

Node::~Node() {
    // The scheduled update captures a plain this pointer and the action manager stores a plain
    // Node pointer, so both must forget the node before it is gone.
    Scheduler::getDefault()->unscheduleAllForTarget(this);
    ActionManager::getDefault()->removeAllActionsFromTarget(this);
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children) {
        // A child that someone else still retains must not keep a pointer to this dead parent.
        child->_parent = nullptr;
        child->release();
    }
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child) {
    // Null is passed on so that the main overload logs it.
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    if (child->_parent) {
        log("Node::addChild: child already has a parent");
        return;
    }
    // Starts at this node, so adding a node to itself is refused too. A cycle would make every
    // walk up the parents endless.
    for (Node* p = this; p; p = p->_parent) {
        if (p == child) {
            log("Node::addChild: a node cannot be its own descendant");
            return;
        }
    }
    // This reference belongs to the child list; _detachChild or the destructor gives it back.
    child->retain();
    child->_parent = this;
    _insertChild(child, localZOrder);
    if (_cascadeOpacity) child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColor) child->updateDisplayedColor(_displayedColor);
    // Entering comes last, so the child's hooks find it linked, sorted and with its displayed
    // colour and opacity up to date.
    if (_running) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before adding so that enter hooks can see the tag. A child that already has a parent
    // will be refused, so its tag is left alone.
    if (child && !child->_parent) child->_tag = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child && !child->_parent) child->_name = name;
    addChild(child, localZOrder);
}

// Both sort keys are set before the search, which depends on them and on _children being sorted
// already.
void Node::_insertChild(Node* child, int localZOrder) {
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextArrival();
    // The newest arrival goes after every child of equal z.
    auto at = std::upper_bound(_children.begin(), _children.end(), child, childOrder);
    _children.insert(at, child);
}

// The child's keys have already changed, so it may sit out of order. It is found by a linear
// search and taken out first, which leaves a sorted list for upper_bound. Its reference count does
// not change.
void Node::_sortChild(Node* child) {
    auto it = std::find(_children.begin(), _children.end(), child);
    // Happens when an exit hook changes the z order: the child has left the list but its _parent
    // is still set.
    if (it == _children.end()) return;
    _children.erase(it);
    auto at = std::upper_bound(_children.begin(), _children.end(), child, childOrder);
    _children.insert(at, child);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Out of the list first, so an exit hook that removes the child again finds nothing to do.
    _children.erase(it);
    // The list's reference passes to _detachChild, so the child stays alive through its exit and
    // cleanup.
    _detachChild(child, cleanup);
}

// Exit must precede cleanup: cleanup pauses the scheduler target only for a node that is no longer
// running. Without cleanup, actions and schedules survive paused and go on when the node enters
// again.
void Node::_detachChild(Node* child, bool cleanup) {
    if (child->_running) child->onExit();
    if (cleanup) child->cleanup();
    // Full opacity and white are the neutral parent values, so a detached child shows its own
    // settings again.
    if (_cascadeOpacity) child->updateDisplayedOpacity(255);
    if (_cascadeColor) child->updateDisplayedColor(Color3B::WHITE);
    child->_parent = nullptr;
    // May delete the child, so nothing may touch it afterwards.
    child->release();
}

void Node::removeFromParent(bool cleanup) {
    // If the parent held the last reference, this node is deleted before the call returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> children;
    // Each child still carries the list's reference until its turn. Hooks now see an empty list,
    // so removing a sibling from one does nothing, and children they add stay in the new list.
    children.swap(_children);
    RefPtr<Node> self(this);
    for (Node* child : children)
        _detachChild(child, cleanup);
}

// Looks at direct children only. If several share the tag, the first in draw order wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    // Setting the same value keeps the node's place; a real change takes a new arrival number and
    // puts it after siblings of equal z. With A and B at 0, moving A to 1 and back to 0 gives the
    // order B, A.
    if (z == _localZOrder) return;
    _localZOrder = z;
    _orderOfArrival = nextArrival();
    if (_parent) _parent->_sortChild(this);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) {
        log("Node::reorderChild: not a child of this node");
        return;
    }
    child->setLocalZOrder(localZOrder);
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& position) {
    _position = position;
}
void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
}
Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}
void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
}
void Node::setRotation(float degrees) {
    _rotation = degrees;
}
void Node::setContentSize(const Size& size) {
    _contentSize = size;
}
void Node::setVisible(bool visible) {
    _visible = visible;
}

AffineTransform Node::getNodeToParentTransform() const {
    // translate(-anchor) . scale . rotate(clockwise) . translate(position), folded by hand.
    float a = _scaleX, b = 0, c = 0, d = _scaleY;
    // Without rotation the matrix keeps the exact scale values and skips the trigonometry.
    if (_rotation != 0) {
        // Negated because positive degrees turn clockwise while cos and sin assume
        // counterclockwise with y up. At 90 degrees the node's x axis points to (0, -1), straight
        // down.
        float r = -_rotation * std::numbers::pi_v<float> / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        a = cs * _scaleX;
        b = sn * _scaleX;
        c = -sn * _scaleY;
        d = cs * _scaleY;
    }
    Vec2 anchor = getAnchorPointInPoints();
    // The translation makes the anchor land exactly on _position. For a 100 by 40 node anchored at
    // its centre, scale 2, position (200, 100): the offset is (200 - 100, 100 - 40) = (100, 60),
    // which maps the anchor (50, 20) to (200, 100).
    return {
        a, b, c, d, _position.x - (a * anchor.x + c * anchor.y), _position.y - (b * anchor.x + d * anchor.y)};
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverted();
}

// Applies the node's own transform first, then each ancestor's up to the root. Nothing is cached,
// so the result follows any change at once, and the cost grows with depth.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = t.then(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

// Covers this node's content size in the parent's space; children that stick out are not included.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// ---------------------------------------------------------------- colour and opacity

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    // The parent's displayed value counts only while the parent cascades; otherwise 255 leaves the
    // node's own opacity unchanged.
    bool inherit = _parent && _parent->_cascadeOpacity;
    updateDisplayedOpacity(inherit ? _parent->_displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    bool inherit = _parent && _parent->_cascadeColor;
    updateDisplayedColor(inherit ? _parent->_displayedColor : Color3B::WHITE);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it cannot overflow a byte, and the division rounds down:
    // 128 under a parent at 128 gives 16384 / 255 = 64.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    updateColor();
    // Cascading stops below a node with the flag off. The loop runs over the live list, so
    // updateColor must not add or remove children.
    if (_cascadeOpacity)
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = {static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                       static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                       static_cast<uint8_t>(_realColor.b * parentColor.b / 255)};
    updateColor();
    if (_cascadeColor)
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacity == enabled) return;
    _cascadeOpacity = enabled;
    // Brings the children in line at once: they take on this node's value when it is switched on
    // and fall back to their own when it is switched off.
    for (Node* child : _children)
        child->updateDisplayedOpacity(enabled ? _displayedOpacity : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColor == enabled) return;
    _cascadeColor = enabled;
    for (Node* child : _children)
        child->updateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
    if (_running) return;
    RefPtr<Node> self(this);
    if (_onEnterCallback) {
        auto hook = _onEnterCallback; // the hook may replace itself
        hook();
    }
    for (auto& child : snapshot(_children))
        if (child->_parent == this && !child->_running) child->onEnter();
    resume();
    // Set only after the first sweep, so until then addChild does not enter new children itself;
    // the second sweep picks them up.
    _running = true;
    // Children added while the others entered (this node was not running yet) enter now.
    for (auto& child : snapshot(_children))
        if (child->_parent == this && !child->_running) child->onEnter();
}

void Node::onExit() {
    if (!_running) return;
    RefPtr<Node> self(this);
    if (_onExitCallback) {
        auto hook = _onExitCallback;
        hook();
    }
    pause();
    // Cleared before the children exit, so a child added by one of their hooks is not entered into
    // a node that is leaving.
    _running = false;
    for (auto& child : snapshot(_children))
        if (child->_parent == this && child->_running) child->onExit();
}

// Stops the actions and schedules of the whole subtree, but leaves links and running state as they
// are.
void Node::cleanup() {
    RefPtr<Node> self(this);
    stopAllActions();
    unscheduleAllCallbacks();
    for (auto& child : snapshot(_children))
        child->cleanup();
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action");
        return nullptr;
    }
    // An action given to a node outside the scene waits paused until onEnter resumes the node. For
    // a running node, false keeps an earlier explicit pause in force.
    ActionManager::getDefault()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    ActionManager::getDefault()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    // The target check keeps a node from stopping an action that runs on another node.
    if (action && action->getTarget() == this) ActionManager::getDefault()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    ActionManager::getDefault()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    ActionManager::getDefault()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return ActionManager::getDefault()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return ActionManager::getDefault()->getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- schedules

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds no reference to the node; it stays valid because the destructor unschedules
    // everything.
    Scheduler::getDefault()->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    Scheduler::getDefault()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Scheduler::getDefault()->schedule(std::move(callback), this, interval, !_running, key);
}

void Node::unschedule(const std::string& key) {
    Scheduler::getDefault()->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return Scheduler::getDefault()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    Scheduler::getDefault()->unscheduleAllForTarget(this);
    // Forgetting the schedules also forgot the paused state; a node out of the scene stays paused.
    if (!_running) Scheduler::getDefault()->pauseTarget(this);
}

// Affects this node alone; onExit reaches the children by exiting each of them.
void Node::pause() {
    Scheduler::getDefault()->pauseTarget(this);
    ActionManager::getDefault()->pauseTarget(this);
}

void Node::resume() {
    Scheduler::getDefault()->resumeTarget(this);
    ActionManager::getDefault()->resumeTarget(this);
}

// ---------------------------------------------------------------- drawing

void Node::visit(RenderQueue& queue, const AffineTransform& parentToWorld) {
    // Hides the whole subtree, since the children are not visited either.
    if (!_visible) return;
    AffineTransform toWorld = getNodeToParentTransform().then(parentToWorld);
    size_t i = 0;
    // Relies on the children being sorted by z. Negative ones are drawn behind this node, and i
    // carries on for the rest: with z of -1, 0 and 2 the order is -1, this node, 0, 2.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(queue, toWorld);
    draw(queue, toWorld);
    for (; i < _children.size(); ++i)
        _children[i]->visit(queue, toWorld);
}

void Node::draw(RenderQueue&, const AffineTransform&) {}

// ---------------------------------------------------------------- debugging

std::string Node::getClassName() const {
    const char* raw = typeid(*this).name();
    int status = 0;
    // Returns a malloc'd buffer, hence the free below, or null on failure, in which case the raw
    // name is used.
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : raw;
    std::free(demangled);
    // Drop namespace qualifiers, but not those inside template arguments.
    size_t end = name.find('<');
    // Searches backwards from the first '<', or from the end if there is none:
    // engine::Foo<engine::Bar> becomes Foo<engine::Bar>.
    size_t sep = name.rfind("::", end);
    if (sep != std::string::npos) name.erase(0, sep + 2);
    return name;
}

std::string Node::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " | tag = %d", _tag);
    // The name is joined as a string, outside the fixed buffer, so its length does not matter. The
    // result looks like <Node | tag = 5, name = hud>.
    return "<" + getClassName() + buf + (_name.empty() ? "" : ", name = " + _name) + ">";
}

} // namespace engine
