/*
 * Draws a row of page dots and keeps the lit one in step with a paged panel. Setup stores the
 * panel and makes one sprite per step; each update compares the panel's step with the last one
 * drawn and swaps sprite frames only when it has changed. Updates are scheduled only between
 * onEnter and onExit, so entering forces a redraw.
 */
#include "kvlib/ui/kvSwipeDotsNode.h"

#include "kvlib/ui/kvSwipeStepped.h"
#include "kvlib/ui/kvSwipes.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <vector>

kvSwipeDotsNode* kvSwipeDotsNode::create(const std::string& currentDotFrame,
                                         const std::string& otherDotFrame) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    engine::SpriteFrame* current = cache.getSpriteFrameByName(currentDotFrame);
    engine::SpriteFrame* other = cache.getSpriteFrameByName(otherDotFrame);
    if (!current || !other) return nullptr;
    auto* node = new kvSwipeDotsNode();
    node->setName("kvSwipeDotsNode");
    node->_currentFrame = current;
    node->_otherFrame = other;
    node->autorelease();
    return node;
}

kvSwipeStepped* kvSwipeDotsNode::_Panel() const {
    // The dots do not own the panel; one that was destroyed is no longer registered.
    kvSwipes* swipes = kvSwipes::Get();
    // Contains only compares addresses, so the stored pointer is not followed before it is known
    // to be registered.
    return _panel && swipes && swipes->Contains(_panel) ? _panel : nullptr;
}

void kvSwipeDotsNode::Setup(kvSwipeStepped* panel) {
    _panel = panel;
    removeAllChildren();
    int count = panel ? panel->GetNbSteps() : 1;
    for (int i = 0; i < count; ++i)
        addChild(engine::Sprite::createWithSpriteFrame(_otherFrame.get()));
    AlignHorizontally(0.8f * _otherFrame->getOriginalSize().width);
    // -1 matches no real step, so the next update repaints the new dots, which all start with the
    // ordinary frame.
    _lastStep = -1;
}

void kvSwipeDotsNode::update(float) {
    kvSwipeStepped* panel = _Panel();
    if (!panel) return;
    int steps = panel->GetNbSteps();
    // With 5 steps, a reversed panel at step 1 is shown as 5 - 1 - 1 = 3.
    int shown = panel->IsReversed() ? steps - 1 - panel->GetCurrentStep() : panel->GetCurrentStep();
    if (shown == _lastStep) return;
    _lastStep = shown;
    const std::vector<engine::Node*>& children = getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        auto* dot = dynamic_cast<engine::Sprite*>(children[i]);
        if (!dot) continue;
        bool current = static_cast<int>(i) == steps - 1 - shown;
        dot->setSpriteFrame(current ? _currentFrame.get() : _otherFrame.get());
    }
}

void kvSwipeDotsNode::onEnter() {
    kvUILayoutableNode::onEnter();
    _lastStep = -1;
    scheduleUpdate();
}

void kvSwipeDotsNode::onExit() {
    unscheduleUpdate();
    kvUILayoutableNode::onExit();
}
