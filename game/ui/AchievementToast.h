#pragma once

#include "engine/core/Geometry.h"

#include <optional>
#include <vector>

namespace engine {
class Node;
}
struct kvAchievement;

// The short notice of an achievement just earned: its icon and name on a banner that slides in
// from the top of the canvas, stays a moment and slides out. It takes no taps: the game goes on
// under it, so it stands as high as it can without covering a button or an open popup, and moves
// when the screen under it changes (the next level's top bar comes in). A popup that leaves it no
// place holds it, hidden, until the popup closes.
struct AchievementToast {
    static constexpr const char* NAME = "ach_toast";
    static constexpr float SLIDE_TIME = 0.25f;
    static constexpr float SHOW_TIME = 2.5f;
    static constexpr float WIDTH = 120;
    static constexpr float HEIGHT = 19;
    // Above the game and its popups, under the keyboard's focus frame.
    static constexpr int Z = 1500;

    // Shown after `delay` seconds (toasts that come together follow each other).
    static engine::Node* Show(const kvAchievement& achievement, float delay);
    // How long one toast lasts, slides included.
    static constexpr float Duration() { return SLIDE_TIME * 2 + SHOW_TIME; }
    // The bottom of the highest place, within a canvas of that height, where a banner at `left`
    // covers none of the buttons (canvas pixels, y up); the top place when every one covers some.
    static float RestY(const std::vector<engine::Rect>& buttons, float left, float canvasHeight);
    // The same clear of the popups' panels too; none when only a place over a panel is left.
    static std::optional<float> FreeY(const std::vector<engine::Rect>& buttons,
                                      const std::vector<engine::Rect>& panels, float left,
                                      float canvasHeight);
};
