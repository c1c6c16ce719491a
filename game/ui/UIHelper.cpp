/*
 * Moves interface elements in and out of view, either by a jump or by actions run on their nodes.
 * The list versions pass each element to the single ones, and ShowHide picks between a layout
 * tween and a plain visibility switch. Delayed shows are sequences tagged before they run, so that
 * a later call can find and stop one still waiting. Outline stands apart and builds its rim from
 * child labels.
 */
#include "game/ui/UIHelper.h"

#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvUILayoutable.h"

#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Node.h"

void UIHelper::ShowNode(kvUILayoutable* element, bool immediate, float delay, float duration,
                        kvTweenType tween) {
    if (!element || !element->GetNode()) {
        return;
    }
    if (immediate) {
        element->GetNode()->setVisible(true);
        element->SetLayout(ONSCREEN);
        element->ReLayout();
        return;
    }
    if (delay <= 0) {
        element->Tween(ONSCREEN, duration, tween, 0, kvUILayoutable::TWEEN_PARAM_SHOW);
        return;
    }
    // Shown only when it starts to move: waiting where it was hidden, it would show there.
    engine::Node* node = element->GetNode();
    // Takes off the tween or delayed show already running under this tag, so that two motions
    // never pull the node at once.
    node->stopAllActionsByTag(kvUILayoutable::TWEEN_TAG);
    auto* motion = static_cast<engine::FiniteTimeAction*>(element->TweenAction(ONSCREEN, duration, tween, 0));
    if (!motion) return;
    // With a delay of 0.5 and a duration of 0.4, the node turns visible at 0.5 s and arrives at
    // 0.9 s.
    engine::Action* action =
        engine::Sequence::create({engine::DelayTime::create(delay), engine::Show::create(), motion});
    // The tag goes on the whole sequence, so stopping by tag also cancels the wait and the Show,
    // not just the motion.
    action->setTag(kvUILayoutable::TWEEN_TAG);
    node->runAction(action);
}

void UIHelper::HideNode(kvUILayoutable* element, bool immediate, const std::string& layout, float duration,
                        kvTweenType tween, bool remove) {
    if (!element || !element->GetNode()) {
        return;
    }
    if (immediate) {
        // A delayed show left running would make the node visible again after this hide.
        element->GetNode()->stopAllActions();
        element->SetLayout(layout);
        element->GetNode()->setVisible(false);
        element->ReLayout();
        return;
    }
    element->Tween(layout, duration, tween, 0,
                   remove ? kvUILayoutable::TWEEN_PARAM_REMOVE : kvUILayoutable::TWEEN_PARAM_HIDE);
}

void UIHelper::ShowNodes(const std::vector<kvUILayoutable*>& elements, bool immediate, float delay,
                         float duration, kvTweenType tween) {
    for (kvUILayoutable* element : elements) {
        ShowNode(element, immediate, delay, duration, tween);
    }
}

void UIHelper::HideNodes(const std::vector<kvUILayoutable*>& elements, bool immediate,
                         const std::string& layout, float duration, kvTweenType tween, bool remove) {
    for (kvUILayoutable* element : elements) {
        HideNode(element, immediate, layout, duration, tween, remove);
    }
}

void UIHelper::ShowHide(kvUILayoutable* element, bool show, float delay) {
    if (!element || !element->GetNode()) {
        return;
    }
    // Without a current layout there is nowhere to tween to, so only visibility changes.
    if (!element->_GetCurrentLayout()) {
        ShowAfter(element->GetNode(), show, delay);
        return;
    }
    if (show) {
        ShowNode(element, false, delay);
    } else {
        HideNode(element, false, OFFSCREEN, BUTTON_LEAVE_TIME, BUTTON_LEAVE_TWEEN, false);
    }
}

void UIHelper::ShowHide(const std::vector<kvUILayoutable*>& elements, bool show, float delay) {
    for (kvUILayoutable* element : elements) {
        ShowHide(element, show, delay);
    }
}

void UIHelper::ShowAfter(engine::Node* node, bool show, float delay) {
    if (!node) return;
    // Done before the branch so that a hide, too, cancels a waiting show.
    node->stopActionByTag(SHOW_AFTER_TAG);
    if (!show || delay <= 0) {
        node->setVisible(show);
        return;
    }
    node->setVisible(false);
    engine::Action* action =
        engine::Sequence::create({engine::DelayTime::create(delay), engine::Show::create()});
    action->setTag(SHOW_AFTER_TAG);
    node->runAction(action);
}

void UIHelper::Outline(kvLabel* label, engine::Color3B colour) {
    if (!label) return;
    // Drops the earlier rim first; otherwise repeated calls would pile up copies, some with
    // outdated text.
    if (engine::Node* old = label->getChildByName(OUTLINE)) old->removeFromParent();
    engine::Node* rim = engine::Node::create();
    rim->setName(OUTLINE);
    label->addChild(rim, -1);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The 3 by 3 grid of offsets less its centre, where the label itself stands, gives the
            // eight copies.
            if (dx == 0 && dy == 0) continue;
            kvLabel* copy = kvLabel::create(label->getString());
            if (!copy) return;
            copy->setAnchorPoint({0, 0});
            copy->setColor(colour);
            copy->setPosition(static_cast<float>(dx), static_cast<float>(dy));
            rim->addChild(copy);
        }
    }
}
