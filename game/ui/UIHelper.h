#pragma once

#include "kvlib/ui/actions/kvTween.h"

#include "engine/core/Color.h"

#include <string>
#include <vector>

namespace engine {
class Node;
} // namespace engine
class kvLabel;
class kvUILayoutable;

// How every animated element of the play screen enters and leaves: a tween of its node between
// its "onscreen" layout and a hidden one ("offscreen" unless told otherwise), or a jump there.
// Fixing the timings here makes all elements move alike.
class UIHelper {
  public:
    static constexpr float BUTTON_APPEAR_TIME = 0.4f;
    static constexpr kvTweenType BUTTON_APPEAR_TWEEN = QUART_OUT;
    static constexpr float BUTTON_LEAVE_TIME = 0.2f;
    static constexpr kvTweenType BUTTON_LEAVE_TWEEN = QUART_IN;

    static constexpr const char* ONSCREEN = "onscreen";
    static constexpr const char* OFFSCREEN = "offscreen";

    // Immediate: visible at "onscreen" at once (delay, duration and tween unused). Otherwise a
    // tween to "onscreen" that shows the node when it starts.
    static void ShowNode(kvUILayoutable* element, bool immediate, float delay = 0,
                         float duration = BUTTON_APPEAR_TIME, kvTweenType tween = BUTTON_APPEAR_TWEEN);
    // Immediate: every action stopped, at the layout and invisible, still attached. Otherwise a
    // tween to the layout that hides the node, or removes it with `remove`, when it ends.
    static void HideNode(kvUILayoutable* element, bool immediate, const std::string& layout = OFFSCREEN,
                         float duration = BUTTON_LEAVE_TIME, kvTweenType tween = BUTTON_LEAVE_TWEEN,
                         bool remove = false);
    static void ShowNodes(const std::vector<kvUILayoutable*>& elements, bool immediate, float delay = 0,
                          float duration = BUTTON_APPEAR_TIME, kvTweenType tween = BUTTON_APPEAR_TWEEN);
    static void HideNodes(const std::vector<kvUILayoutable*>& elements, bool immediate,
                          const std::string& layout = OFFSCREEN, float duration = BUTTON_LEAVE_TIME,
                          kvTweenType tween = BUTTON_LEAVE_TWEEN, bool remove = false);
    // With the game's timings, a show after `delay`; an element without any layout only has its
    // visibility set (ShowAfter).
    static void ShowHide(kvUILayoutable* element, bool show, float delay = 0);
    static void ShowHide(const std::vector<kvUILayoutable*>& elements, bool show, float delay = 0);
    // For nodes that do not move in: hidden at once, or shown once `delay` has passed; a later
    // call replaces a show still waiting.
    static constexpr int SHOW_AFTER_TAG = 0x5e0;
    static void ShowAfter(engine::Node* node, bool show, float delay = 0);

    // A one-pixel rim around a label's text, drawn behind it: eight copies in `colour`, one pixel
    // off in every direction, in a child named OUTLINE. Call again after the text changes.
    static constexpr const char* OUTLINE = "outline";
    static void Outline(kvLabel* label, engine::Color3B colour);
};
