#include "game/ui/UIHelper.h"

#include "kvlib/ui/kvUILayoutable.h"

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
    element->Tween(ONSCREEN, duration, tween, delay, kvUILayoutable::TWEEN_PARAM_SHOW);
}

void UIHelper::HideNode(kvUILayoutable* element, bool immediate, const std::string& layout, float duration,
                        kvTweenType tween, bool remove) {
    if (!element || !element->GetNode()) {
        return;
    }
    if (immediate) {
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

void UIHelper::ShowHide(kvUILayoutable* element, bool show) {
    if (!element || !element->GetNode()) {
        return;
    }
    if (!element->_GetCurrentLayout()) {
        element->GetNode()->setVisible(show);
        return;
    }
    if (show) {
        element->Tween(ONSCREEN, BUTTON_APPEAR_TIME, BUTTON_APPEAR_TWEEN, 0,
                       kvUILayoutable::TWEEN_PARAM_SHOW);
    } else {
        HideNode(element, false, OFFSCREEN, BUTTON_LEAVE_TIME, BUTTON_LEAVE_TWEEN, false);
    }
}

void UIHelper::ShowHide(const std::vector<kvUILayoutable*>& elements, bool show) {
    for (kvUILayoutable* element : elements) {
        ShowHide(element, show);
    }
}
