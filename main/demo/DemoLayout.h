#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

// Where the demo puts things on the 128 x 192 canvas (canvas pixels, y up, bottom-left of each
// element). Shared with the end-to-end tests, which predict pixels from it.
namespace demo::layout {

inline constexpr int CANVAS_WIDTH = 128;
inline constexpr int CANVAS_HEIGHT = 192;

// Outside the canvas, and the canvas background.
inline constexpr engine::Color4B SCREEN_CLEAR{12, 14, 24, 255};
inline constexpr engine::Color4B CANVAS_BACKGROUND{32, 41, 83, 255};

// The game's data when it is there.
inline constexpr const char* SHEET = "1_0.plist";
inline constexpr const char* FONT = "fonts/eu.fnt";

inline constexpr const char* TITLE_FRAME = "title.png";
inline constexpr const char* PANEL_FRAME = "popup_bg.png";
inline constexpr const char* BUTTON_FRAME = "play_btn.png";
inline constexpr const char* BUTTON_DOWN_FRAME = "play_btn_down.png";
inline constexpr const char* BAR_BACK_FRAME = "level_comp_bg.png";
inline constexpr const char* BAR_FRAME = "level_comp_fg.png";
inline constexpr const char* MOVER_FRAME = "mol.png";

// The nine-slice panel: its frame cut 3 pixels from every edge, stretched to this rectangle.
inline constexpr engine::Rect PANEL_INSETS{3, 3, 11, 11};
inline constexpr engine::Rect PANEL{14, 84, 100, 44};

inline constexpr int TITLE_BOTTOM = 138;
inline constexpr int HEADING_BOTTOM = 178;
inline constexpr int TAPS_BOTTOM = 6;
inline constexpr const char* HEADING_TEXT = "ENGINE DEMO";
inline constexpr const char* TAPS_TEXT = "TAPS %d";

// The progress bar fills from the left over BAR_SECONDS, inside its back plate.
inline constexpr engine::Vec2 BAR_BACK{39, 66};
inline constexpr engine::Vec2 BAR_OFFSET{9, 1};
inline constexpr float BAR_SECONDS = 3;

// The mover: an eased move, a pause, an eased scale-up; then it stays.
inline constexpr engine::Vec2 MOVER_START{8, 24};
inline constexpr engine::Vec2 MOVER_END{86, 20};
inline constexpr float MOVE_SECONDS = 0.8f;
inline constexpr float PAUSE_SECONDS = 0.2f;
inline constexpr float SCALE_SECONDS = 0.5f;
inline constexpr float MOVER_END_SCALE = 2;
inline constexpr float MOVER_SECONDS = MOVE_SECONDS + PAUSE_SECONDS + SCALE_SECONDS;

// Left edge that centres something `width` wide on the canvas (whole pixels).
constexpr int centredX(float width) {
    return (CANVAS_WIDTH - static_cast<int>(width)) / 2;
}

// The button sits in the middle of the panel.
constexpr engine::Vec2 buttonOrigin(engine::Size button) {
    return {
        PANEL.origin.x +
            static_cast<float>((static_cast<int>(PANEL.size.width) - static_cast<int>(button.width)) / 2),
        PANEL.origin.y +
            static_cast<float>((static_cast<int>(PANEL.size.height) - static_cast<int>(button.height)) / 2)};
}

// Filled share of the bar after `seconds`, 0 to 100.
constexpr float barPercentage(float seconds) {
    float p = seconds / BAR_SECONDS * 100;
    return p < 0 ? 0 : p > 100 ? 100 : p;
}

} // namespace demo::layout
