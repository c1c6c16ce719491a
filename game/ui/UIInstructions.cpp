// The instruction line of each step: one label per text, laid out once where it is centred, so
// that changing steps only moves labels in and out; and the tutorial's own text.
#include "game/ui/UI.h"

#include "game/canvas/PixelRenderer.h"
#include "game/play/GMGame.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/UIHelper.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayout.h"
#include "kvlib/ui/kvUILayoutableLabel.h"

#include <cmath>

namespace {

std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

struct Instruction {
    int32_t key;
    const char* id;
};

// Mode 2's line under the top bar; the position step's (by mutation) and the letter step's under
// the chosen mutation.
constexpr Instruction INSTRUCTIONS[] = {
    {UI::INSTRUCTION_MUTATION, "select_mut"},
    {static_cast<int32_t>(Mutation::INS), "select_loc"},
    {static_cast<int32_t>(Mutation::DEL), "select_line"},
    {static_cast<int32_t>(Mutation::SUB), "select_line"},
    {static_cast<int32_t>(Mutation::INV), "select_lines"},
    {UI::INSTRUCTION_LETTER, "select_actg"},
};

} // namespace

void UI::_CreateInstructions() {
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!canvas) return;
    const float W = static_cast<float>(PixelRenderer::CANVAS_WIDTH);
    const float H = static_cast<float>(PixelRenderer::CANVAS_HEIGHT);
    const float width = W - 2 * INSTRUCTION_MARGIN;
    for (const Instruction& instruction : INSTRUCTIONS) {
        const std::string text = Text(instruction.id);
        kvUILayoutableLabel* label = _Label(text);
        if (!label) continue;
        if (label->getContentSize().width > width) {
            // Too long for one line within the margins: wrapped, each line centred.
            label = kvUILayoutableLabel::create(text, engine::TextHAlignment::CENTER, width);
            if (!label) continue;
            label->setColor(GREY);
            label->setAnchorPoint({0, 0});
        }
        label->setName("instruction");
        label->setTag(instruction.key);
        canvas->addChild(label, 0);
        canvas->CenterX(label);
        // Extra lines go down, away from the bar or the mutation above.
        const float lines = static_cast<float>(std::max(1, label->getStringNumLines()));
        const float drop = (lines - 1) * std::floor(label->getContentSize().height / lines);
        const float x = label->getPositionX();
        if (instruction.key == INSTRUCTION_MUTATION)
            canvas->Layout(label, x, H, x, H - 20 - drop, kvUILayout::POS_KEEP_X);
        else
            canvas->Layout(label, x, H - 37, x, H - 51 - drop, kvUILayout::POS_KEEP_X);
        UIHelper::HideNode(label, true);
        _instructions[instruction.key] = label;
    }
    _tutoLabel = kvUILayoutableLabel::create("tuto", engine::TextHAlignment::CENTER, W - 4);
    if (_tutoLabel) {
        _tutoLabel->setColor(GREY);
        _tutoLabel->setName("tuto");
        _tutoLabel->setTag(INSTRUCTION_TUTORIAL);
        canvas->addChild(_tutoLabel, 0);
        _tutoLabel->setVisible(false);
        _instructions[INSTRUCTION_TUTORIAL] = _tutoLabel;
    }
}

kvUILayoutableLabel* UI::GetInstruction(int32_t key) const {
    const auto found = _instructions.find(key);
    return found == _instructions.end() ? nullptr : found->second;
}

void UI::_SetTutoText() {
    if (!_tutoLabel) return;
    GMGame* game = GMGame::Get();
    int32_t y = 0;
    std::string text;
    if (game && game->IsLevelLoaded())
        text = game->GetTutorial().GetInstructions(_mode, game->GetTutorial().ShowValidButton(_position), y);
    if (!text.empty() || _tutoLabel->getString() != "tuto")
        _tutoLabel->setString(text.empty() ? "tuto" : text);
    if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(_tutoLabel);
    _tutoLabel->setPositionY(static_cast<float>(y) - std::floor(_tutoLabel->getContentSize().height / 2));
}

void UI::_RefreshInstructions() {
    int32_t key = -1;
    const bool tutorial = _tutoLabel && _tutoLabel->getString() != "tuto" &&
                          (_mode == UI_MODE_CHOOSE_MUTATION || _mode == UI_MODE_CHOOSE_POSITION);
    if (_mode == UI_MODE_CHOOSE_LETTER)
        key = INSTRUCTION_LETTER;
    else if (_mode == UI_MODE_CHOOSE_MUTATION)
        key = tutorial ? INSTRUCTION_TUTORIAL : INSTRUCTION_MUTATION;
    else if (_mode == UI_MODE_CHOOSE_POSITION)
        key = tutorial ? INSTRUCTION_TUTORIAL : static_cast<int32_t>(_mutation);
    const bool changed = key != _instructionKey;
    _instructionKey = key;
    // In step with the screen: the lesson text waits, like the rest, for the screen before to go.
    const float delay = std::max(INSTRUCTIONS_SHOW_DELAY, _enterDelay);
    if (_tutoLabel) {
        if (key != INSTRUCTION_TUTORIAL)
            UIHelper::ShowAfter(_tutoLabel, false);
        else if (changed)
            UIHelper::ShowAfter(_tutoLabel, true, _enterDelay);
    }
    for (const auto& [labelKey, label] : _instructions) {
        if (labelKey == INSTRUCTION_TUTORIAL) continue;
        if (labelKey == key) {
            if (changed) UIHelper::ShowNode(label, false, delay);
        } else {
            // Also stops a show still waiting for its delay.
            UIHelper::HideNode(label, false, UIHelper::OFFSCREEN, INSTRUCTIONS_LEAVE_TIME, QUART_OUT);
        }
    }
}
