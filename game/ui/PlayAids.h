#pragma once

#include "game/play/HintFinder.h"
#include "game/ui/UI.h"

#include "kvlib/core/kvManager.h"

#include "engine/core/Ref.h"

#include <cstddef>
#include <optional>
#include <string>

namespace engine {
class Sprite;
} // namespace engine
class kvUILayoutableMenu;
class kvUILayoutableMenuItemSprite;

// The undo and hint buttons of a level, between the two strands while a mutation is chosen, and
// their keys (Z or U undo, H a hint). A hint lights up its move step by step: the mutation's
// button blinks, the position cursor starts at its place with the arrow in the hint colour and the
// confirm button blinking, then the letter's button blinks; the player still makes the move. The
// hint lasts until the next move or undo.
class PlayAids : public kvManager {
  public:
    static constexpr const char* MENU_NAME = "play_aids";
    // Two square buttons a pixel apart, centred between the strands, clear of their letters.
    static constexpr float BUTTONS_Y = 74;
    static constexpr float BUTTON_SIZE = 13;
    static constexpr float BUTTON_GAP = 1;
    static constexpr uint8_t DIMMED = 90;
    // The hint's place on the strand: this far right of the strand's centre, past the arrow.
    static constexpr const char* MARK_FRAME = "hint_mark.png";
    static constexpr float MARK_X = 16;
    // The hint's words: their banner's bottom this far below the canvas top, over the instruction.
    static constexpr float TOOLTIP_TOP = 23;

    static PlayAids* Get() { return _instance; }

    PlayAids();
    ~PlayAids() override;

    void Install() override;
    void Uninstall() override {}
    void Update(float dt) override;

    // A new level: no hint.
    void NewLevel();
    void UndoTapped();
    void HintTapped();
    // The hint in force, if any.
    const std::optional<Hint>& GetHint() const { return _hint; }
    kvUILayoutableMenu* GetMenu() const { return _menu; }
    // The key's action: 'Z' and 'U' undo, 'H' a hint.
    enum class KeyAction { NONE, UNDO, HINT };
    static KeyAction ActionForKey(int code);
    // "Hint: Insertion" and the like.
    static std::string HintText(const Hint& hint);

  private:
    void _RefreshShown(UIMode mode);
    void _ShowHintSteps(UIMode mode);
    void _Tooltip(const std::string& text);
    void _PlaceMark(int32_t row, Mutation kind);
    // The words "Start" and "Target" stacked between long strands give way to the mark on a low row.
    void _KeepWordsClearOfMark();

    static PlayAids* _instance;

    kvUILayoutableMenu* _menu = nullptr;
    kvUILayoutableMenuItemSprite* _undo = nullptr;
    kvUILayoutableMenuItemSprite* _hintButton = nullptr;
    std::optional<UIMode> _lastMode;
    bool _shown = false;
    std::optional<Hint> _hint;
    size_t _hintAtMoves = 0;
    bool _cursorPlaced = false;
    bool _undoBlinking = false;
    engine::RefPtr<engine::Sprite> _mark;
};
