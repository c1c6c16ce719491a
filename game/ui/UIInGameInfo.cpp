// What the in-game screen tells besides the controls: the chosen mutation in the header, the level
// badge, and the "origin" / "target" line under the strands.
#include "game/ui/UI.h"

#include "game/canvas/PixelRenderer.h"
#include "game/dna/DNANode.h"
#include "game/levelselect/LevelSelectNode.h"
#include "game/play/GMGame.h"
#include "game/puzzle/PackDef.h"
#include "game/ui/UIHelper.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUILayoutableSprite.h"

#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

kvUILayoutableLabel* GreyLabel(const std::string& text) {
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(text);
    if (!label) return nullptr;
    label->setColor(UI::GREY);
    label->setAnchorPoint({0, 0});
    return label;
}

const LevelDef* CurrentLevel() {
    GMGame* game = GMGame::Get();
    return game ? game->CurrentLevel() : nullptr;
}

} // namespace

void UI::_CreateBottomHelp() {
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!canvas) return;
    const float W = static_cast<float>(PixelRenderer::CANVAS_WIDTH);
    _bottomHelp = kvUILayoutableNode::create("bottom_help");
    canvas->addChild(_bottomHelp, 0);
    if (kvUILayoutableLabel* origin = GreyLabel(Text("origin"))) {
        origin->setName("origin");
        _bottomHelp->addChild(origin);
        canvas->CenterX(origin, static_cast<float>(GMGame::DNA_X_MARGIN));
    }
    if (engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("arrow.png")) {
        arrow->setName("arrow");
        arrow->setAnchorPoint({0, 0});
        arrow->setScaleX(-1);
        arrow->setPositionX(W / 2 + 6);
        _bottomHelp->addChild(arrow);
    }
    if (kvUILayoutableLabel* target = GreyLabel(Text("target"))) {
        target->setName("target");
        _bottomHelp->addChild(target);
        canvas->CenterX(target, W - static_cast<float>(GMGame::DNA_X_MARGIN));
    }
    canvas->Layout(_bottomHelp, 0, BOTTOM_HELP_HIDDEN_Y, 0, BOTTOM_HELP_HIDDEN_Y, 0);
    UIHelper::HideNode(_bottomHelp, true);
}

// The band between the strands: past the player's cursor arrow (5 pixels wide, 3 + 10 right of the
// helix's edge when a row is picked), up to a pixel before the target's letters.
static_assert(UI::BETWEEN_STRANDS_LEFT == GMGame::DNA_X_MARGIN + DNANode::MAX_HWIDTH + 3 + 10 + 5);
static_assert(UI::BETWEEN_STRANDS_RIGHT ==
              PixelRenderer::CANVAS_WIDTH - GMGame::DNA_X_MARGIN - DNANode::MAX_HWIDTH - 7 - 2);

UI::BottomHelpPlace UI::PlaceBottomHelp(float strandY, int32_t insertions, int32_t length) {
    const int32_t rows = insertions + length;
    const int32_t y = static_cast<int32_t>(strandY) + DNANode::GetY(rows, rows) - 7;
    if (y < BOTTOM_HELP_MIN_Y) return {true, static_cast<int32_t>(BOTTOM_HELP_STACK_Y)};
    return {false, std::min(y, BOTTOM_HELP_MAX_Y)};
}

void UI::_PlaceBottomHelp() {
    PixelRenderer* canvas = PixelRenderer::Get();
    GMGame* game = GMGame::Get();
    DNANode* strand = game ? game->GetPlayerDNA() : nullptr;
    if (!_bottomHelp || !canvas || !strand) return;
    // Under the lowest row the strand can reach with every insertion the level allows; a long
    // strand leaves no room under it, so the words stand between the strands, "origin" on top on
    // the player's side and "target" under it on the target's side.
    const BottomHelpPlace place = PlaceBottomHelp(strand->getPositionY(), game->GetAvailable(Mutation::INS),
                                                  static_cast<int32_t>(strand->GetDNA().size()));
    const float W = static_cast<float>(PixelRenderer::CANVAS_WIDTH);
    if (engine::Node* origin = _bottomHelp->getChildByName("origin")) {
        canvas->CenterX(origin, static_cast<float>(GMGame::DNA_X_MARGIN));
        if (place.stacked) origin->setPositionX(static_cast<float>(BETWEEN_STRANDS_LEFT));
        origin->setPositionY(place.stacked ? BOTTOM_HELP_LINE_PITCH : 0);
    }
    if (engine::Node* target = _bottomHelp->getChildByName("target")) {
        canvas->CenterX(target, W - static_cast<float>(GMGame::DNA_X_MARGIN));
        if (place.stacked)
            target->setPositionX(static_cast<float>(BETWEEN_STRANDS_RIGHT + 1) -
                                 std::floor(target->getContentSize().width));
    }
    if (engine::Node* arrow = _bottomHelp->getChildByName("arrow")) arrow->setVisible(!place.stacked);
    canvas->Layout(_bottomHelp, 0, BOTTOM_HELP_HIDDEN_Y, 0, static_cast<float>(place.y), 0);
}

void UI::_RefreshMutationHeader(UIMode mode) {
    if (!_mutationHeader) return;
    _mutationHeader->removeAllChildren();
    if (mode != UI_MODE_CHOOSE_POSITION && mode != UI_MODE_CHOOSE_LETTER) return;
    _CreateMutationButton(_mutationHeader, _mutation);
    if (_mutationHeader->getChildren().empty()) return;
    // The chosen mutation stays pressed while its position and letter are chosen.
    if (auto* button = dynamic_cast<kvMenuItemSprite*>(_mutationHeader->getChildren().back())) {
        button->SetForceSelected(true);
        button->selected();
        button->ApplyMoveMode();
    }
    _mutationHeader->setPosition(13, static_cast<float>(PixelRenderer::CANVAS_HEIGHT) - 40);
}

void UI::_RefreshLevelBadge(UIMode mode) {
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!InGame(mode)) {
        if (_levelBadge)
            UIHelper::HideNode(_levelBadge, false, UIHelper::OFFSCREEN, UIHelper::BUTTON_LEAVE_TIME,
                               UIHelper::BUTTON_LEAVE_TWEEN, true);
        _levelBadge = nullptr;
        return;
    }
    const LevelDef* level = CurrentLevel();
    if (_levelBadge || !canvas || !level) return;
    _levelBadge = kvUILayoutableSprite::createWithSpriteFrameName("square_btn.png");
    if (!_levelBadge) return;
    _levelBadge->setName("level_badge");
    const GMGame* game = GMGame::Get();
    // The daily level has no number in a pack: its badge shows the daily button's calendar.
    engine::Sprite* calendar =
        game->IsDaily() ? engine::Sprite::createWithSpriteFrameName(DAILY_ICON) : nullptr;
    if (calendar) {
        calendar->setName("calendar");
        calendar->setAnchorPoint({0, 0});
        const engine::Size face = _levelBadge->getContentSize(), icon = calendar->getContentSize();
        calendar->setPosition(std::floor((face.width - icon.width) / 2),
                              std::floor((face.height - icon.height) / 2));
        _levelBadge->addChild(calendar);
    } else {
        _levelBadge->addChild(LevelSelectNode::CreateLevelNumberNode(*level));
    }
    // "Pack 2" beside the level's own button look says what the two numbers are.
    const std::string badge =
        game->IsDaily()
            ? Text("daily_badge")
            : Text("pack_badge") + " " + PackDefs::Packs[static_cast<size_t>(game->GetPackIndex())].name;
    if (kvUILayoutableLabel* pack = GreyLabel(badge)) {
        pack->setName("pack");
        pack->setPosition(-BADGE_PACK_GAP - std::floor(pack->getContentSize().width), 4);
        _levelBadge->addChild(pack);
    }
    canvas->addChild(_levelBadge, 0);
    const float W = static_cast<float>(PixelRenderer::CANVAS_WIDTH),
                H = static_cast<float>(PixelRenderer::CANVAS_HEIGHT);
    canvas->Layout(_levelBadge, W - 14, H + 10, W - 14, H - 13, 0);
    UIHelper::HideNode(_levelBadge, true);
    UIHelper::ShowNode(_levelBadge, false);
}

engine::Node* UI::GetLevelBadge() const {
    return _levelBadge;
}
