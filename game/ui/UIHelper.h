#pragma once

#include "kvlib/ui/actions/kvTween.h"

#include <string>
#include <vector>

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
    // With the game's timings; an element without any layout only has its visibility set.
    static void ShowHide(kvUILayoutable* element, bool show);
    static void ShowHide(const std::vector<kvUILayoutable*>& elements, bool show);
};
