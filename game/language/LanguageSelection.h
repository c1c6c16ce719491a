#pragma once

#include <cstdint>
#include <string>

class kvUIPopup;
class kvUILayoutableNode;

// The language choice: a popup with a button per supported language, the current one marked.
// A new choice is saved at once and the game asks to restart, as texts load only at start.
class LanguageSelection {
  public:
    static constexpr int LANDSCAPE_COLUMNS = 3;
    static constexpr int PORTRAIT_COLUMNS = 2;
    static constexpr float BUTTON_WIDTH_FACTOR = 3.5f;
    static constexpr float COLUMN_SPACING_FACTOR = 1.4f;
    static constexpr float ROW_SPACING_FACTOR = 0.2f;
    // The factors above suit a phone's screen; on the 128-pixel canvas the grid keeps within the
    // popup: buttons at most this wide, this far apart, the grid centred on the panel.
    static constexpr float MAX_BUTTON_WIDTH = 54;
    static constexpr float COLUMN_GAP = 4;

    // Built, not yet open.
    static kvUIPopup* Popup();
    static void _FillAdditionalNode(kvUILayoutableNode* node, int layer);
    static void _LanguageSelected(int32_t language);
    // The note that the game restarts in the new language; its OK restarts it.
    static kvUIPopup* OpenRestartQuestion();
    // The application's routing hands it the events that begin with "language_".
    static bool UICallback(const std::string& event);
};
