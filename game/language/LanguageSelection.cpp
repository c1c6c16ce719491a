#include "game/language/LanguageSelection.h"

#include "game/progress/SaveData.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvGraphics.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"

namespace {

std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

} // namespace

kvUIPopup* LanguageSelection::Popup() {
    kvUILayoutableNode* inner = kvUILayoutableNode::create("language_selection_inner");
    kvButtonLayerSelector* selector = kvButtonLayerSelector::Get();
    _FillAdditionalNode(inner, (selector ? selector->GetCurrentLayer() : 0) + 1);

    kvUIPopup* popup = kvUIPopup::Create("language_selection");
    popup->text = Text("language");
    popup->buttons = kvUIPopupButtons::Ok;
    popup->additionalNode = inner;
    popup->backCloses = true;
    popup->tapOutsideCloses = true;
    // The grid follows the screen's orientation; the popup owns the node through its parameters.
    popup->onResolutionChange = [popup, inner] { _FillAdditionalNode(inner, popup->GetLayer()); };
    return popup;
}

void LanguageSelection::_FillAdditionalNode(kvUILayoutableNode* node, int layer) {
    if (!node) return;
    node->removeAllChildren();
    kvGraphics* graphics = kvGraphics::Get();
    int columns = graphics && !graphics->IsLandscape() ? PORTRAIT_COLUMNS : LANDSCAPE_COLUMNS;
    std::vector<kvUILayoutableMenu*> menus;
    for (int column = 0; column < columns; ++column) {
        kvUILayoutableMenu* menu = kvUILayoutableMenu::create("lang_menu_right" + std::to_string(column));
        menu->SetLayer(layer);
        node->addChild(menu);
        menus.push_back(menu);
    }

    kvLoc* loc = kvLoc::Get();
    if (!loc) return;
    int32_t current = loc->GetLanguage();
    engine::Size image;
    const std::vector<int32_t>& languages = loc->GetSupportedLanguages();
    for (size_t k = 0; k < languages.size(); ++k) {
        int32_t language = languages[k];
        kvUILayoutableMenu* menu = menus[k % menus.size()];
        kvMenuItemSprite* button =
            kvUIPopup::CreateButton(menu, Text("language_name_" + kvLoc::GetLanguageAsString(language)),
                                    [language] { _LanguageSelected(language); }, BTN_GREEN, 1);
        if (!button) continue;
        if (language == current) button->SetForceSelected(true);
        if (engine::Node* background = button->getChildByTag(kvUIPopup::BUTTON_IMAGE_TAG)) {
            image = background->getContentSize();
        }
        kvUIPopup::AutoLayoutButton(button, BUTTON_WIDTH_FACTOR * image.width, -1);
        button->setPositionY(0);
    }
    for (kvUILayoutableMenu* menu : menus) menu->AlignVertically(ROW_SPACING_FACTOR * image.height, MIDDLE, MIDDLE);
    node->AlignHorizontally(BUTTON_WIDTH_FACTOR * COLUMN_SPACING_FACTOR * image.width);
}

void LanguageSelection::_LanguageSelected(int32_t language) {
    SaveData* save = SaveData::Main;
    if (!save || save->Language == language) return;
    save->Language = language;
    save->SaveGame();
    kvUIPopup* changed = kvUIPopup::Create("language_changed");
    changed->text = Text("game_restart");
    changed->buttons = kvUIPopupButtons::Ok;
    changed->Open();
}

bool LanguageSelection::UICallback(const std::string& event) {
    if (event == "language_selection:ok") return true;
    if (event == "language_changed:ok") {
        if (kvGame* game = kvGame::Get()) game->Quit();
        return true;
    }
    return false;
}
