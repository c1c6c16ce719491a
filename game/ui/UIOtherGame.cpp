// The main menu's cross-promotion: one of the studio's other games, picked once per run.
#include "game/ui/UI.h"

#include "game/canvas/PixelRenderer.h"

#include "kvlib/core/kvMoreGames.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <cmath>

namespace {

// Returns null when the label can't be made, so callers test the result before using it. The {0,
// 0} anchor makes later positions refer to the label's lower left corner.
kvUILayoutableLabel* GreyLabel(const std::string& text, float maxLineWidth = 0) {
    kvUILayoutableLabel* label =
        kvUILayoutableLabel::create(text, engine::TextHAlignment::LEFT, maxLineWidth);
    if (!label) return nullptr;
    label->setColor(UI::GREY);
    label->setAnchorPoint({0, 0});
    return label;
}

} // namespace

// Returns null when there is no game to offer or the UI or canvas is absent. If just the button
// can't be made, the caller still gets a node, holding the menu but no advert.
kvUILayoutableNode* UI::_CreateOtherGameNode() {
    kvMoreGames* games = kvMoreGames::Get();
    kvUI* ui = kvUI::Get();
    PixelRenderer* canvas = PixelRenderer::Get();
    const kvMoreGame* game = games ? games->GetRandomGame() : nullptr;
    if (!game || !ui || !canvas) return nullptr;
    const std::string id = game->GetId();

    kvUILayoutableNode* node = kvUILayoutableNode::create("other_game");
    kvUILayoutableMenu* menu = ui->CreateMenu(node, "og_menu");
    // The id is captured by value, so the callback doesn't depend on the game pointer staying
    // valid, and the list is looked up again at the press.
    kvUILayoutableMenuItemSprite* button = ui->CreateButton(menu, "btn_ad", [id] {
        if (kvMoreGames* list = kvMoreGames::Get()) list->LaunchGame(id);
    });
    if (!button) {
        engine::log("no cross-promotion button");
        return node;
    }
    button->setName("btn_ad");
    engine::Node* inner = engine::Node::create();
    inner->setName("inner");
    button->addChild(inner, 1);
    // The game's id doubles as its sprite frame name. Without a sprite the button keeps its text
    // alone.
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(id + ".png")) {
        icon->setName("icon");
        icon->setAnchorPoint({0, 0});
        icon->setPosition(3, 3);
        inner->addChild(icon);
    }
    // Icon and name both hang from inner, the node given to SetMode below, so they are handled
    // together.
    if (kvUILayoutableLabel* name = GreyLabel(game->Localized(), OTHER_GAME_NAME_WIDTH)) {
        name->setName("label");
        name->setPosition(18, 2);
        inner->addChild(name);
    }
    kvLoc* loc = kvLoc::Get();
    // Without a localizer the key itself is shown.
    if (kvUILayoutableLabel* tryIt = GreyLabel(loc ? loc->GetText("tryourgame") : "tryourgame")) {
        tryIt->setName("try");
        node->addChild(tryIt);
        const engine::Node* normal = button->getNormalImage();
        // Half the button's width is rounded down to a whole pixel: a width of 85 gives 42, not
        // 42.5. Without a normal image the centre is 0.
        canvas->CenterX(tryIt, std::floor((normal ? normal->getContentSize().width : 0) / 2));
        tryIt->setPositionY(19);
    }
    button->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 85, -1.0f / 20}, inner);
    canvas->Layout(node, static_cast<float>(PixelRenderer::CANVAS_WIDTH), 20, 42, 20, 0);
    return node;
}
