#pragma once

namespace engine {
class Node;
}
struct kvAchievement;

// The short notice of an achievement just earned: its icon and name on a banner that slides in
// at the top of the canvas, stays a moment and slides out. It takes no taps: the game goes on
// under it.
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
};
