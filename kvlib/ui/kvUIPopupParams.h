#pragma once

#include "kvlib/ui/actions/kvTween.h"
#include "kvlib/ui/actions/kvUIPosition.h"
#include "kvlib/ui/kvUIPopupButtons.h"

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Vertical placement of a popup's panel.
enum kvUIPopupPosition : int32_t {
    POPUP_TOP = 0,
    POPUP_MIDDLE = 1,
    POPUP_BOTTOM = 2,
    POPUP_MIDDLE_OFFSET = 4,
    POPUP_TOP_OFFSET = 5,
};

// A node attached to one of the background strips of a popup with bordersAboveInner; its
// function runs during every layout.
struct kvUIPopupFixedNode {
    engine::RefPtr<engine::Node> node;
    kvUIPosition position = TOP;
    std::function<void()> onLayout;
};

// Everything that sets a popup's behaviour, with its defaults.
struct kvUIPopupParams {
    kvUIPopupParams() = default;
    explicit kvUIPopupParams(std::string popupName) : name(std::move(popupName)) {}

    std::string name;
    std::string text;
    std::vector<kvUIPopupButtonDef> buttons;
    int32_t position = POPUP_MIDDLE;
    // Only y is used (kinds 4 and 5).
    engine::Vec2 positionOffset;
    // When 0 or more: the grid y the panel's bottom keeps above at rest, the panel rising towards
    // the top edge as far as it can (what must stay in view under it).
    float keepAbove = -1;
    // When 0 or more: the grid y the panel's top keeps below at rest, the panel going down towards
    // the bottom edge as far as it can (a heading over it stays whole).
    float keepBelow = -1;
    // The engine's horizontal alignment: 0 left, 1 centre, 2 right.
    int32_t textAlignment = 1;
    bool fullScreenBg = true;
    float maxHeightFraction = 1.0f;
    float innerWidthH = 0.95f;
    float innerWidthV = 0.9f;
    // Replace the fractions on screens whose aspect ratio exceeds 1.7, when above 0.
    float innerWidthWide = -1;
    float outerWidthH = 0.96f;
    float outerWidthV = 0.96f;
    float outerWidthWide = -1;
    kvTweenType openTween = BACK_OUT;
    kvTweenType closeTween = QUART_IN;
    // -1: the selector's current layer + 1.
    int32_t layer = -1;
    engine::RefPtr<engine::Node> additionalNode;
    bool closeOnButton = true;
    // When not 0, the pitch of the button row is at most this many button widths.
    float maxButtonSpacing = 0;
    bool backCloses = false;
    bool scrollable = false;
    bool bordersAboveInner = false;
    bool tapOutsideCloses = false;
    bool hidesPopupsBelow = false;
    std::string bgFrame = "popup_bg.png";
    // The stretchable centre of the background, in units of bgGrid.
    engine::Vec2 bgInsetsFrom{7, 7};
    engine::Vec2 bgInsetsTo{9, 9};
    engine::Vec2 bgGrid{17, 17};
    std::vector<kvUIPopupFixedNode> fixedNodes;
    std::function<void()> onClose;
    std::function<void()> onOpen;
    std::function<void()> onResolutionChange;
    // Pixels added to the panel height.
    float extraHeight = 0;
};
