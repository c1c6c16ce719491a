/*
 * Offers undo and a hint during a level, by button or key, and leads the player through the hinted
 * move. A tap stores the hint with the move count at that time; from then on Update reads the
 * interface's mode each frame and highlights what belongs to that step. Making or undoing a move
 * changes the count, which drops the hint. Highlights are driven through UI and GMGame, so they
 * are applied again after UI rebuilds its buttons. Within Update the order matters: stale hints go
 * first, then the mark is hidden, then the current step is highlighted.
 */
#include "game/ui/PlayAids.h"

#include "game/canvas/PixelRenderer.h"
#include "game/dna/DNANode.h"
#include "game/play/GMGame.h"
#include "game/sounds/Sounds.h"
#include "game/ui/UIHelper.h"

#include "kvlib/core/kvInput.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

PlayAids* PlayAids::_instance = nullptr;

namespace {
// Without a localisation service the id itself is shown, so a caller gets a usable string either
// way.
std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

void Play(SoundType sound) {
    if (Sounds* sounds = Sounds::Get()) sounds->Play(sound);
}

// The children's names matter: BlinkShows finds the overlay by "blink". A missing icon or overlay
// frame leaves a working button without it, while a failed button gives null.
kvUILayoutableMenuItemSprite* SquareButton(kvUILayoutableMenu* menu, const std::string& icon,
                                           const std::string& name, std::function<void()> action) {
    kvUILayoutableMenuItemSprite* item = kvUI::Get()->CreateButton(menu, "square_btn", std::move(action));
    if (!item) return nullptr;
    item->setName(name);
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(icon)) {
        sprite->setName("icon");
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(2, 2);
        item->addChild(sprite, 1);
        // One unit of the 13-unit button, right and down, so the icon follows the pressed face.
        item->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 13, -1.0f / 13}, sprite);
    }
    // A hidden frame on the normal image that blinks to point at the button.
    if (engine::Node* normal = item->getNormalImage()) {
        if (engine::Sprite* blink = engine::Sprite::createWithSpriteFrameName("square_btn_blink.png")) {
            blink->setName("blink");
            blink->setAnchorPoint({0, 0});
            blink->setVisible(false);
            normal->addChild(blink, 1);
        }
    }
    return item;
}

// Reads the overlay's visible flag, which lets callers start a blink once instead of restarting
// its animation on each update. A null button, or one without an overlay, counts as not blinking.
bool BlinkShows(engine::Node* button) {
    auto* item = dynamic_cast<kvMenuItemSprite*>(button);
    engine::Node* normal = item ? item->getNormalImage() : nullptr;
    engine::Node* blink = normal ? normal->getChildByName("blink") : nullptr;
    return blink && blink->isVisible();
}
} // namespace

PlayAids::PlayAids() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

PlayAids::~PlayAids() {
    // A later instance may have taken over the pointer, and destroying the older one must not
    // clear it.
    if (_instance == this) _instance = nullptr;
}

void PlayAids::Install() {
    PixelRenderer* canvas = PixelRenderer::Get();
    kvUI* ui = kvUI::Get();
    if (!canvas || !ui) return;
    _menu = ui->CreateMenu(canvas->GetMain(), MENU_NAME);
    if (!_menu) return;
    _undo = SquareButton(_menu, "undo.png", "undo", [this] { UndoTapped(); });
    _hintButton = SquareButton(_menu, "hint.png", "hint", [this] { HintTapped(); });
    _menu->AlignHorizontally(BUTTON_GAP);
    // Centred on the canvas, between the player's letters and marks and the target's letters,
    // which a long strand brings up to this height (they show only while a mutation is chosen, so
    // with no cursor beside the strand). The alignment centres the buttons' positions on the
    // menu's, and each button stands right of its position.
    const float block = 2 * BUTTON_SIZE + BUTTON_GAP;
    // Rounded down so the pixel art stays on whole pixels. The block is 2 * 13 + 1 = 27 wide, so
    // the position below is left + 13.5 - 6.5 = left + 7.
    const float left = std::floor((PixelRenderer::CANVAS_WIDTH - block) / 2);
    const float x = left + block / 2 - BUTTON_SIZE / 2;
    // Slides straight up from y -20, below the canvas, to its resting height.
    canvas->Layout(_menu, x, -20, x, BUTTONS_Y, 0);
    UIHelper::HideNode(_menu, true);
}

// The mark on the strand is not touched here: the next Update hides it because the hint is gone.
void PlayAids::NewLevel() {
    _hint.reset();
    _cursorPlaced = false;
    if (UI* ui = UI::Get()) ui->Blink(_undo, false);
    _undoBlinking = false;
}

PlayAids::KeyAction PlayAids::ActionForKey(int code) {
    switch (code) {
    case 'Z':
    case 'U':
        return KeyAction::UNDO;
    case 'H':
        return KeyAction::HINT;
    default:
        return KeyAction::NONE;
    }
}

std::string PlayAids::HintText(const Hint& hint) {
    switch (hint.kind) {
    case Hint::Kind::MOVE:
        return Text("hint_move") + " " + Text(MutationLocId(hint.move.kind));
    case Hint::Kind::DEAD_END:
        return Text("hint_dead_end");
    case Hint::Kind::SOLVED:
    case Hint::Kind::UNKNOWN:
        break;
    }
    return Text("hint_unknown");
}

void PlayAids::_Tooltip(const std::string& text) {
    UI* ui = UI::Get();
    if (!ui) return;
    // Over the step's instruction, which it stands for a moment: no button is covered.
    ui->_ShowTooltip(text, PixelRenderer::CANVAS_HEIGHT - TOOLTIP_TOP);
}

void PlayAids::UndoTapped() {
    GMGame* game = GMGame::Get();
    UI* ui = UI::Get();
    if (!game || !ui) return;
    if (!game->CanUndo()) {
        Play(SOUND_UI_ERROR);
        return;
    }
    Play(SOUND_BTN_BACK);
    // The undo comes before the mode is set: setting the mode rebuilds the mutation buttons, even
    // when it was already the current one, and they read their counts at that moment.
    game->Undo();
    // The mutation buttons show the count given back.
    ui->SetUIMode(UI_MODE_CHOOSE_MUTATION);
}

void PlayAids::HintTapped() {
    GMGame* game = GMGame::Get();
    UI* ui = UI::Get();
    if (!game || !ui || !game->OffersPlayAids() || !InGame(ui->GetUIMode())) return;
    // Leaving a later step has to come before the tooltip, since a change of mode removes the
    // tooltip on screen.
    if (ui->GetUIMode() != UI_MODE_CHOOSE_MUTATION) ui->SetUIMode(UI_MODE_CHOOSE_MUTATION);
    const Hint hint = game->AskHint();
    _Tooltip(HintText(hint));
    if (hint.kind == Hint::Kind::MOVE) {
        Play(SOUND_BTN_ADVANCE);
        _hint = hint;
        // Update compares this count with the current one to tell when the hint has been used or
        // overtaken.
        _hintAtMoves = game->GetMovesMade();
        _cursorPlaced = false;
        return;
    }
    Play(SOUND_UI_ERROR);
    // A dead end or an unknown answer also drops an earlier hint, so its highlights stop.
    _hint.reset();
    // The way on is back.
    if (hint.kind == Hint::Kind::DEAD_END && game->CanUndo()) {
        ui->Blink(_undo, true);
        _undoBlinking = true;
    }
}

// Compares with the mode of the previous update, so Update must store `_lastMode` after this call,
// not before. On the first update `_lastMode` is empty, which forces the buttons into a definite
// state.
void PlayAids::_RefreshShown(UIMode mode) {
    GMGame* game = GMGame::Get();
    const bool show = mode == UI_MODE_CHOOSE_MUTATION && game && game->OffersPlayAids();
    if (show == _shown && _lastMode == mode) return;
    _shown = show;
    UI* ui = UI::Get();
    UIHelper::ShowHide(_menu, show, ui ? ui->GetEnterDelay() : 0);
}

void PlayAids::_ShowHintSteps(UIMode mode) {
    UI* ui = UI::Get();
    GMGame* game = GMGame::Get();
    if (!ui || !game || !_hint) return;
    const levels::Move& move = _hint->move;
    // A player who picks another kind of mutation gets no highlight in the later steps; the hint
    // itself stays until the move count changes.
    const bool sameKind = ui->GetMutation() == move.kind;
    if (mode == UI_MODE_CHOOSE_MUTATION) {
        _cursorPlaced = false;
        kvUILayoutableMenu* menu = ui->GetChooseMutationMenu();
        engine::Node* button = menu ? menu->getChildByName("mut_" + MutationShortId(move.kind)) : nullptr;
        // The buttons are made again at every return to this step.
        if (button && !BlinkShows(button)) ui->Blink(button, true);
    } else if (mode == UI_MODE_CHOOSE_POSITION && sameKind) {
        // The cursor is placed once per visit from the mutation step, leaving the player free to
        // move it. Coming back from the letters keeps the flag, and with it the chosen place.
        if (!_cursorPlaced) {
            ui->FocusPosition(static_cast<int32_t>(move.pos));
            _cursorPlaced = true;
        }
        const bool there = ui->GetPosition() == static_cast<int32_t>(move.pos);
        _PlaceMark(static_cast<int32_t>(move.pos), move.kind);
        PixelRenderer* canvas = PixelRenderer::Get();
        engine::Node* positions = canvas ? canvas->GetMain()->getChildByName("sel line") : nullptr;
        engine::Node* valid = positions ? positions->getChildByName("valid") : nullptr;
        // Confirm blinks while the cursor is on the hinted place. Moving the cursor makes UI reset
        // that blink, so the state is compared again on each update.
        if (valid && BlinkShows(valid) != there) ui->Blink(valid, there);
    } else if (mode == UI_MODE_CHOOSE_LETTER && sameKind &&
               ui->GetPosition() == static_cast<int32_t>(move.pos)) {
        kvUILayoutableMenu* letters = ui->GetLetterMenu();
        engine::Node* button = letters ? letters->getChildByName("actg_" + ACTGToChar(move.letter)) : nullptr;
        if (button && !BlinkShows(button)) ui->Blink(button, true);
    }
}

void PlayAids::_PlaceMark(int32_t row, Mutation kind) {
    GMGame* game = GMGame::Get();
    DNANode* strand = game ? game->GetPlayerDNA() : nullptr;
    if (!strand) return;
    // The mark is a child of the strand's node. If the game now has another node, the old sprite
    // is detached and a new one made there.
    if (!_mark || _mark->getParent() != strand) {
        if (_mark) _mark->removeFromParent();
        _mark = engine::Sprite::createWithSpriteFrameName(MARK_FRAME);
        if (!_mark) return;
        _mark->setName("hint_mark");
        _mark->setAnchorPoint({0, 0});
        strand->addChild(_mark.get(), 5);
    }
    // Where the cursor's arrow points at that place, a step further out.
    const int y =
        DNANode::GetY(row, static_cast<int>(strand->GetDNA().size())) + (kind == Mutation::INS ? 1 : -2);
    // An insertion points between letters, so it sits at MAX_HWIDTH + 16 and at the row's own
    // height (+1, then -1). Other kinds sit at MAX_HWIDTH + 19 and 3 lower (-2, then -1).
    const float x = (kind == Mutation::INS ? 0.0f : 3.0f) + DNANode::MAX_HWIDTH + MARK_X;
    _mark->setPosition(x, static_cast<float>(y) - 1);
    _mark->setVisible(true);
}

void PlayAids::_KeepWordsClearOfMark() {
    PixelRenderer* canvas = PixelRenderer::Get();
    engine::Node* words = canvas ? canvas->GetMain()->getChildByName("bottom_help") : nullptr;
    if (!words) return;
    engine::Rect mark;
    const engine::Node* strand = _mark ? _mark->getParent() : nullptr;
    const bool marked = strand && _mark->isVisible();
    // Positions of parent and child are added so that the mark and the words can be compared in
    // one space. With no visible mark, the words get their full opacity back below.
    if (marked) mark = {strand->getPosition() + _mark->getPosition(), _mark->getContentSize()};
    for (const char* name : {"origin", "target"}) {
        engine::Node* word = words->getChildByName(name);
        if (!word) continue;
        const engine::Rect box{words->getPosition() + word->getPosition(), word->getContentSize()};
        // Strict comparisons: boxes that merely share an edge do not count as overlapping.
        const bool covered = marked && box.getMinX() < mark.getMaxX() && mark.getMinX() < box.getMaxX() &&
                             box.getMinY() < mark.getMaxY() && mark.getMinY() < box.getMaxY();
        word->setOpacity(covered ? 0 : 255);
    }
}

void PlayAids::Update(float) {
    UI* ui = UI::Get();
    GMGame* game = GMGame::Get();
    if (!ui || !game || !_menu) return;
    const UIMode mode = ui->GetUIMode();
    _RefreshShown(mode);
    _lastMode = mode;

    if (_undo) _undo->setOpacity(game->CanUndo() ? 255 : DIMMED);
    // Must run before the mark and the steps are handled, or a used hint would be highlighted for
    // one more frame.
    if (_hint && game->GetMovesMade() != _hintAtMoves) _hint.reset();
    if (_mark && (!_hint || mode != UI_MODE_CHOOSE_POSITION)) _mark->setVisible(false);
    _KeepWordsClearOfMark();
    if (_undoBlinking && (!game->CanUndo() || mode != UI_MODE_CHOOSE_MUTATION)) {
        ui->Blink(_undo, false);
        _undoBlinking = false;
    }
    _ShowHintSteps(mode);

    // The keys, while the level takes them: not under a popup.
    kvInput* input = kvInput::Get();
    if (!input || !InGame(mode) || kvUIPopup::IsAnyPopupOpened() || !game->OffersPlayAids()) return;
    for (const kvInput::KeyEvent& key : input->GetKeyEvents()) {
        if (!key.pressed) continue;
        switch (ActionForKey(key.code)) {
        case KeyAction::UNDO:
            // The mode is read again instead of using `mode`, because an earlier key in the same
            // batch may have changed it.
            if (ui->GetUIMode() != UI_MODE_CHOOSE_MUTATION) ui->SetUIMode(UI_MODE_CHOOSE_MUTATION);
            UndoTapped();
            break;
        case KeyAction::HINT:
            HintTapped();
            break;
        case KeyAction::NONE:
            break;
        }
    }
}
