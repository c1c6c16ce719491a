#include "game/ui/UIKeyboard.h"

#include "game/canvas/PixelRenderer.h"
#include "game/levelselect/LevelSelectNode.h"
#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"
#include "game/sounds/Sounds.h"

#include "kvlib/core/kvInput.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include "engine/core/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Event.h"
#include "engine/scene/MenuItem.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

using Direction = kvUIFocus::Direction;

// The menus of a move, as the interface names them.
constexpr const char* CHOOSE_MUTATION_MENU = "choose mutation";
constexpr const char* POSITION_MENU = "sel line";
constexpr const char* LETTER_MENU = "sel actg";
// Shows the chosen mutation pressed; not a button to go to.
constexpr const char* MUTATION_HEADER_MENU = "mutation header";

int CurrentLayer() {
    kvButtonLayerSelector* layers = kvButtonLayerSelector::Get();
    return layers ? layers->GetCurrentLayer() : 0;
}

bool IsUnder(const engine::Node* node, const engine::Node* ancestor) {
    for (; node; node = node->getParent())
        if (node == ancestor) return true;
    return false;
}

bool IsIn(const engine::Node* node, const char* menu) {
    return node && node->getParent() && node->getParent()->getName() == menu;
}

// The candidate called `name` in the menu called `menu`.
engine::MenuItem* Find(const std::vector<kvUIFocus::Candidate>& candidates, const char* menu,
                       const std::string& name) {
    for (const kvUIFocus::Candidate& c : candidates)
        if (c.item->getName() == name && IsIn(c.item, menu)) return c.item;
    return nullptr;
}

// The first candidate of that menu in reading order.
engine::MenuItem* FirstIn(const std::vector<kvUIFocus::Candidate>& candidates, const char* menu) {
    for (int index : kvUIFocus::ReadingOrder(candidates))
        if (IsIn(candidates[static_cast<size_t>(index)].item, menu))
            return candidates[static_cast<size_t>(index)].item;
    return nullptr;
}

// The "no" of a yes-or-no question: popup answers are named "mi POPUP:MESSAGE".
bool IsSafeAnswer(const std::string& name) {
    constexpr std::string_view NO = ":no";
    return name.size() > NO.size() && name.compare(name.size() - NO.size(), NO.size(), NO) == 0;
}

void Play(SoundType sound) {
    if (Sounds* sounds = Sounds::Get()) sounds->Play(sound);
}

} // namespace

UIKeyboard::UIKeyboard(UI& ui) : _ui(ui) {
    _focus.SetPreferred(
        [this](const std::vector<kvUIFocus::Candidate>& candidates) { return _Preferred(candidates); });
}

UIKeyboard::~UIKeyboard() {
    if (_frame) _frame->removeFromParent();
}

void UIKeyboard::Install() {
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!canvas || _frame) return;
    engine::Scale9Sprite* frame = engine::Scale9Sprite::createWithSpriteFrameName(FRAME_IMAGE, {5, 5, 1, 1});
    if (!frame) {
        engine::log("no frame %s", FRAME_IMAGE);
        return;
    }
    frame->setName(FRAME_NAME);
    frame->setVisible(false);
    canvas->addChild(frame, FRAME_Z);
    _frame = frame;
}

std::optional<Mutation> UIKeyboard::MutationForKey(int code) {
    switch (code) {
    case 'I':
    case '1':
        return Mutation::INS;
    case 'D':
    case '2':
        return Mutation::DEL;
    case 'S':
    case '3':
        return Mutation::SUB;
    case 'V':
    case '4':
        return Mutation::INV;
    default:
        return std::nullopt;
    }
}

std::optional<ACTG> UIKeyboard::LetterForKey(int code) {
    switch (code) {
    case 'T':
        return ACTG::T;
    case 'C':
        return ACTG::C;
    case 'A':
        return ACTG::A;
    case 'G':
        return ACTG::G;
    default:
        return std::nullopt;
    }
}

engine::Rect UIKeyboard::CanvasBox(const engine::MenuItem* item, const engine::Node* main) {
    const engine::Size size = item->getContentSize();
    float x = 0, y = 0;
    bool plain = true;
    for (const engine::Node* node = item; node && node != main; node = node->getParent()) {
        if (node->getScaleX() != 1 || node->getScaleY() != 1 || node->getRotation() != 0) plain = false;
        // The canvas draws every node at its whole-pixel position anchored at its corner, whatever
        // anchor a node made this frame still has.
        x += std::floor(node->getPositionX());
        y += std::floor(node->getPositionY());
    }
    if (plain || !main || !main->getParent()) return {x, y, size.width, size.height};
    // Scaled on the way (a popup growing open): the corners through the transforms.
    const engine::Node* space = main->getParent();
    const engine::Vec2 a = space->convertToNodeSpace(item->convertToWorldSpace({0, 0}));
    const engine::Vec2 b = space->convertToNodeSpace(item->convertToWorldSpace({size.width, size.height}));
    const float offset = PixelRenderer::MAIN_OFFSET;
    const float x0 = std::floor(std::min(a.x, b.x) - offset), y0 = std::floor(std::min(a.y, b.y) - offset);
    const float x1 = std::floor(std::max(a.x, b.x) - offset), y1 = std::floor(std::max(a.y, b.y) - offset);
    return {x0, y0, x1 - x0, y1 - y0};
}

void UIKeyboard::_Refresh() {
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!canvas || !canvas->GetMain()) return;
    const UIMode mode = _ui.GetUIMode();
    if (!_lastMode || *_lastMode != mode) {
        _lastMode = mode;
        _focus.Rehome();
    }
    std::vector<engine::MenuItem*> items;
    kvUIFocus::Collect(canvas->GetMain(), items);
    const float W = static_cast<float>(canvas->GetWidth()), H = static_cast<float>(canvas->GetHeight());
    // Level buttons scrolled up under the heading band are covered by it.
    LevelSelectNode* select = _ui.GetLevelSelect();
    const engine::Node* levels =
        mode == UI_MODE_LEVEL_SELECTION && select ? select->GetLevelsNode() : nullptr;
    const float top = H - LevelSelectNode::HEADING_BAND;
    std::vector<kvUIFocus::Candidate> candidates;
    for (engine::MenuItem* item : items) {
        if (IsIn(item, MUTATION_HEADER_MENU)) continue;
        const engine::Rect box = CanvasBox(item, canvas->GetMain());
        // Only what is wholly on the canvas: not the neighbouring pages of a panel, nor a button
        // still sliding past the edge.
        const bool covered = levels && box.getMaxY() > top && IsUnder(item, levels);
        if (box.getMinX() < 0 || box.getMinY() < 0 || box.getMaxX() > W || box.getMaxY() > H || covered)
            continue;
        candidates.push_back({item, box, kvUIFocus::IsSliding(item, canvas->GetMain())});
    }
    _focus.Refresh(std::move(candidates), CurrentLayer());
}

engine::MenuItem* UIKeyboard::_Preferred(const std::vector<kvUIFocus::Candidate>& candidates) const {
    if (CurrentLayer() > 0) {
        // A question that undoes something ("Quit the game?") starts on its safe answer, so that
        // Enter pressed at once does no harm; any other popup on its first answer, read from the top.
        for (const kvUIFocus::Candidate& c : candidates)
            if (IsSafeAnswer(c.item->getName())) return c.item;
        const std::vector<int> order = kvUIFocus::ReadingOrder(candidates);
        return order.empty() ? nullptr : candidates[static_cast<size_t>(order.front())].item;
    }
    GMGame* game = GMGame::Get();
    switch (_ui.GetUIMode()) {
    case UI_MODE_MAIN_MENU:
        return Find(candidates, "play_btn", "play");
    case UI_MODE_LEVEL_SELECTION: {
        // The first level of the pack in view that is still to be solved.
        LevelSelectNode* select = _ui.GetLevelSelect();
        const int pack = select ? select->GetPageInView() : -1;
        if (pack < 0 || static_cast<size_t>(pack) >= PackDefs::Packs.size()) return nullptr;
        const auto p = static_cast<uint32_t>(pack);
        engine::MenuItem* first = nullptr;
        for (uint32_t level = 0; level < PackDefs::Packs[p].levels.size(); ++level) {
            engine::MenuItem* button = select->GetButton(p, level);
            if (!button || std::none_of(candidates.begin(), candidates.end(),
                                        [button](const kvUIFocus::Candidate& c) { return c.item == button; }))
                continue;
            if (!first) first = button;
            if (SaveData::Main && !SaveData::Main->game_play_data.IsLevelCompleted(p, level)) return button;
        }
        return first;
    }
    case UI_MODE_CHOOSE_MUTATION:
        return FirstIn(candidates, CHOOSE_MUTATION_MENU);
    case UI_MODE_CHOOSE_POSITION:
        if (engine::MenuItem* valid = Find(candidates, POSITION_MENU, "valid")) return valid;
        return Find(candidates, POSITION_MENU, "down");
    case UI_MODE_CHOOSE_LETTER:
        if (game && game->GetTutorial().IsRunning())
            if (engine::MenuItem* letter =
                    Find(candidates, LETTER_MENU, "actg_" + ACTGToChar(game->GetTutorial().GetACTGToUse())))
                return letter;
        return FirstIn(candidates, LETTER_MENU);
    default:
        return nullptr;
    }
}

engine::MenuItem* UIKeyboard::_Button(const std::string& menu, const std::string& name) const {
    return Find(_focus.GetCandidates(), menu.c_str(), name);
}

void UIKeyboard::Update(float) {
    kvInput* input = kvInput::Get();
    if (!input) return;
    // A finger or the mouse button: the frame is for keyboard players only.
    for (int i = 0; i < input->GetNbGestures(); ++i)
        if (input->GetGesture(i)->IsNew()) _focus.Hide();

    _Refresh();
    for (const kvInput::KeyEvent& key : input->GetKeyEvents()) {
        _Key(key.code, key.pressed);
        _Refresh();
    }

    _wheel += input->GetScrollY();
    while (std::fabs(_wheel) >= 1) {
        const bool up = _wheel > 0;
        _wheel += up ? -1.0f : 1.0f;
        if (_ui.GetUIMode() == UI_MODE_CHOOSE_POSITION) {
            _MovePosition(up);
            _Refresh();
        }
    }
    if (_ui.GetUIMode() != UI_MODE_CHOOSE_POSITION) _wheel = 0;
    _PlaceFrame();
}

void UIKeyboard::_Key(int code, bool pressed) {
    using Key = engine::KeyCode;
    // The back key travels on its own path (the framework's "kvgame:back").
    if (code == Key::BACK || code == Key::NONE) return;
    if (code == Key::ENTER || code == Key::SPACE) {
        if (pressed && _pressKey == 0) {
            _pressKey = code;
            _focus.Press();
        } else if (!pressed && code == _pressKey) {
            _pressKey = 0;
            _focus.Release();
        }
        return;
    }
    if (!pressed) return;
    const bool wasShown = _focus.IsShown() && _focus.GetFocused();
    const UIMode mode = _ui.GetUIMode();
    switch (code) {
    case Key::TAB:
    case Key::BACK_TAB:
        _focus.Next(code == Key::BACK_TAB);
        return;
    case Key::UP:
    case Key::DOWN:
        // While choosing the position, Up and Down move it: the buttons beside the strand do that.
        if (mode == UI_MODE_CHOOSE_POSITION && _Button(POSITION_MENU, code == Key::UP ? "up" : "down")) {
            _focus.Show();
            _MovePosition(code == Key::UP);
            return;
        }
        _focus.Move(code == Key::UP ? Direction::UP : Direction::DOWN);
        return;
    case Key::LEFT:
    case Key::RIGHT: {
        const Direction direction = code == Key::LEFT ? Direction::LEFT : Direction::RIGHT;
        if (!_focus.Move(direction) && wasShown && mode == UI_MODE_LEVEL_SELECTION) _TurnPage(direction);
        return;
    }
    default:
        _Shortcut(code);
        return;
    }
}

bool UIKeyboard::_Shortcut(int code) {
    const UIMode mode = _ui.GetUIMode();
    const char* menu = nullptr;
    std::string name;
    if (mode == UI_MODE_CHOOSE_MUTATION) {
        if (std::optional<Mutation> mutation = MutationForKey(code)) {
            menu = CHOOSE_MUTATION_MENU;
            name = "mut_" + MutationShortId(*mutation);
        }
    } else if (mode == UI_MODE_CHOOSE_LETTER) {
        if (std::optional<ACTG> letter = LetterForKey(code)) {
            menu = LETTER_MENU;
            name = "actg_" + ACTGToChar(*letter);
        }
    }
    if (!menu) return false;
    // Only while that menu takes taps: not under a popup, not while the screen changes.
    const bool live = std::any_of(_focus.GetCandidates().begin(), _focus.GetCandidates().end(),
                                  [menu](const kvUIFocus::Candidate& c) { return IsIn(c.item, menu); });
    if (!live) return false;
    _focus.Show();
    engine::RefPtr<engine::MenuItem> button = _Button(menu, name);
    if (!button) {
        // A letter a substitution does not offer, or a mutation the lesson keeps back.
        Play(SOUND_UI_ERROR);
        return false;
    }
    button->activate();
    return true;
}

void UIKeyboard::_MovePosition(bool up) {
    engine::RefPtr<engine::MenuItem> button = _Button(POSITION_MENU, up ? "up" : "down");
    if (!button) return;
    button->activate();
    // Once the position is one the move can be made at, the keys go straight to confirming it.
    _Refresh();
    if (engine::MenuItem* valid = _Button(POSITION_MENU, "valid")) {
        const engine::MenuItem* focused = _focus.GetFocused();
        if (!focused || IsIn(focused, POSITION_MENU)) _focus.Focus(valid);
    }
}

bool UIKeyboard::_TurnPage(Direction direction) {
    LevelSelectNode* select = _ui.GetLevelSelect();
    if (!select) return false;
    kvSwipeStepped& pager = select->GetPackPager();
    // The pages run right to left on the pager's steps: the next pack is the step before.
    const int step = pager.GetCurrentStep() + (direction == Direction::RIGHT ? -1 : 1);
    if (step < 0 || step >= pager.GetNbSteps()) return false;
    pager._Animate(step);
    _focus.Rehome();
    return true;
}

void UIKeyboard::_PlaceFrame() {
    if (!_frame) return;
    const kvUIFocus::Candidate* focused = _focus.GetFocusedCandidate();
    PixelRenderer* canvas = PixelRenderer::Get();
    const bool show = canvas && _focus.IsShown() && focused;
    _frame->setVisible(show);
    if (!show) return;
    const float W = static_cast<float>(canvas->GetWidth()), H = static_cast<float>(canvas->GetHeight());
    const auto m = static_cast<float>(FRAME_MARGIN);
    // Kept on the canvas: a button at the edge gets its frame drawn over its own rim there.
    const float x0 = std::max(0.0f, focused->box.getMinX() - m),
                y0 = std::max(0.0f, focused->box.getMinY() - m);
    const float x1 = std::min(W, focused->box.getMaxX() + m), y1 = std::min(H, focused->box.getMaxY() + m);
    _frame->setPosition(x0, y0);
    _frame->setContentSize({x1 - x0, y1 - y0});
}
