/*
 * Lets the player pick a language from a grid of buttons in a popup and restarts the game in it.
 * Popup builds the grid, and a button press reaches _LanguageSelected, which saves a changed
 * choice and opens the restart question. The OK of that question comes back through UICallback,
 * which reads the language from the save and restarts. The choice therefore travels through
 * SaveData, and must be stored there before the question is answered.
 */
#include "game/language/LanguageSelection.h"

#include "game/canvas/PixelRenderer.h"
#include "game/progress/SaveData.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvGraphics.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupParams.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// Without a localisation service the id itself is shown.
std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

} // namespace

kvUIPopup* LanguageSelection::Popup() {
    kvUILayoutableNode* inner = kvUILayoutableNode::create("language_selection_inner");
    kvButtonLayerSelector* selector = kvButtonLayerSelector::Get();
    // The popup does not exist yet, so the buttons get the layer one above the current one; later
    // refills ask the popup for its layer.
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

// Rebuilds the grid from nothing, so it can run again on each change of resolution. Buttons are
// made and sized first, because the spacing depends on the largest width and the image size found
// on the way, and only then are the columns aligned and the whole grid centred.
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
    float buttonWidth = 0;
    const std::vector<int32_t>& languages = loc->GetSupportedLanguages();
    for (size_t k = 0; k < languages.size(); ++k) {
        int32_t language = languages[k];
        // Languages are dealt out across the columns: with two columns and five languages, the
        // first gets numbers 0, 2 and 4 and the second 1 and 3.
        kvUILayoutableMenu* menu = menus[k % menus.size()];
        kvMenuItemSprite* button = kvUIPopup::CreateButton(
            menu, Text("language_name_" + kvLoc::GetLanguageAsString(language)),
            [language] { _LanguageSelected(language); }, BTN_GREEN, 1);
        if (!button) continue;
        // Marks the language now in use, which after a choice can differ from the saved one until
        // the restart.
        if (language == current) button->SetForceSelected(true);
        if (engine::Node* background = button->getChildByTag(kvUIPopup::BUTTON_IMAGE_TAG)) {
            // Kept after the loop, where the last background's size sets the row and column
            // spacing.
            image = background->getContentSize();
        }
        engine::Node* label = button->getChildByTag(kvUIPopup::BUTTON_CONTENT_TAG);
        const float labelHeight = label ? label->getContentSize().height * label->getScaleY() : 0;
        // AutoLayoutButton adds 2.5 label heights of padding to the width it is given.
        const float width =
            std::min(BUTTON_WIDTH_FACTOR * image.width, MAX_BUTTON_WIDTH - 2.5f * labelHeight);
        kvUIPopup::AutoLayoutButton(button, width, -1);
        if (label) {
            // Centred by its own box whatever its anchor: the label is drawn from its left edge.
            const engine::Size size = button->getContentSize();
            const engine::Size text = label->getContentSize();
            label->setAnchorPoint({0, 0});
            label->setPosition(std::floor((size.width - text.width) / 2),
                               std::floor((size.height - text.height) / 2));
        }
        button->setPositionY(0);
        buttonWidth = std::max(buttonWidth, button->getContentSize().width);
    }
    for (kvUILayoutableMenu* menu : menus)
        menu->AlignVertically(ROW_SPACING_FACTOR * image.height, MIDDLE, MIDDLE);
    node->AlignHorizontally(
        std::min(BUTTON_WIDTH_FACTOR * COLUMN_SPACING_FACTOR * image.width, buttonWidth + COLUMN_GAP));
    // The popup places its node at the panel's left edge: centre the grid on the panel.
    float left = 0, right = 0;
    // Tells the first button apart, since starting from 0 would wrongly stretch the extent to the
    // origin.
    bool any = false;
    for (kvUILayoutableMenu* menu : menus) {
        for (engine::Node* button : menu->getChildren()) {
            // Menu items are drawn from their position, whatever their anchor.
            const float x = menu->getPositionX() + button->getPositionX();
            const float width = button->getContentSize().width;
            left = any ? std::min(left, x) : x;
            right = any ? std::max(right, x + width) : x + width;
            any = true;
        }
    }
    const float panelWidth = kvUIPopupParams().outerWidthV * static_cast<float>(PixelRenderer::CANVAS_WIDTH);
    // For a panel 200 wide and buttons from 10 to 130, the shift is (200 - 120) / 2 - 10 = 30,
    // which puts them at 40 to 160 with equal margins. It is rounded down to stay on whole units.
    const float shift = std::floor((panelWidth - (right - left)) / 2 - left);
    // Moves the columns, and their buttons go with them.
    for (engine::Node* child : node->getChildren())
        child->setPositionX(child->getPositionX() + shift);
}

void LanguageSelection::_LanguageSelected(int32_t language) {
    SaveData* save = SaveData::Main;
    // Compared with the saved language, so choosing the same one twice neither saves nor asks
    // again.
    if (!save || save->Language == language) return;
    save->Language = language;
    save->SaveGame();
    OpenRestartQuestion();
}

kvUIPopup* LanguageSelection::OpenRestartQuestion() {
    kvUIPopup* changed = kvUIPopup::Create("language_changed");
    changed->text = Text("game_restart");
    changed->buttons = kvUIPopupButtons::Ok;
    return changed->Open();
}

bool LanguageSelection::UICallback(const std::string& event) {
    // The language buttons act through their own callbacks, so this OK has nothing left to do.
    if (event == "language_selection:ok") return true;
    if (event == "language_changed:ok") {
        SaveData* save = SaveData::Main;
        // With no save the restart is given an empty language name.
        if (kvGame* game = kvGame::Get())
            game->Restart(save ? kvLoc::GetLanguageAsString(save->Language) : std::string());
        return true;
    }
    return false;
}
