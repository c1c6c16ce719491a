// The menus and information popups: the button column of the end-of-level, pause and settings
// popups, the setting toggles, how to play and the statistics.
#include "game/ui/UI.h"

#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"
#include "game/sounds/Sounds.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/render/Sprite.h"

namespace {

std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

} // namespace

kvUILayoutableMenu* UI::CreateMenu(engine::Node* parent, MenuType type) {
    kvUILayoutableMenu* menu = kvUI::Get()->CreateMenu(parent, "ui_menu");
    if (!menu) return nullptr;
    if (kvButtonLayerSelector* layers = kvButtonLayerSelector::Get())
        menu->SetLayer(layers->GetCurrentLayer() + 1);
    auto row = [menu](const char* name, const char* icon, const std::string& text,
                      std::function<void()> action) {
        kvUILayoutableMenuItemSprite* item =
            _CreateRectangleButton(menu, icon, text, std::move(action), true);
        if (item) item->setName(name);
        return item;
    };
    auto closePopup = [this] {
        if (_openPopup) _openPopup->Close();
    };
    auto next = [] {
        if (GMGame* game = GMGame::Get()) game->NextLevel();
    };
    auto howToPlay = [] {
        _ShowHowToPlay();
        _Event("help_menu");
    };
    auto back = [this] { _BackToMenu(); };
    switch (type) {
    case MENU_WIN:
        row("next", "play.png", Text("next"), next);
        row("backtomenu", "menu.png", Text("backtomenu"), back);
        break;
    case MENU_PAUSE:
        row("resume", "play.png", Text("resume"), closePopup);
        row("retry", "retry.png", Text("retry"), [this] {
            if (_openPopup) _openPopup->Close();
            if (GMGame* game = GMGame::Get()) game->RetryLevel(true);
        });
        row("howtoplay", "help.png", Text("howtoplay"), howToPlay);
        _musicButton = row("music", "music.png", Text("music"), [this] { _ToggleMusic(); });
        _soundButton = row("sound", "sound.png", Text("sound"), [this] { _ToggleSound(); });
        _animationsButton =
            row("animations", "animations.png", Text("ANIMATIONS"), [this] { _ToggleAnimations(); });
        row("backtomenu", "menu.png", Text("backtomenu"), back);
        break;
    case MENU_SETTINGS:
        row("howtoplay", "help.png", Text("howtoplay"), howToPlay);
        _musicButton = row("music", "music.png", Text("music"), [this] { _ToggleMusic(); });
        _soundButton = row("sound", "sound.png", Text("sound"), [this] { _ToggleSound(); });
        _animationsButton =
            row("animations", "animations.png", Text("ANIMATIONS"), [this] { _ToggleAnimations(); });
        // Keeps its place in the column so the settings and pause popups line up.
        if (auto* placeholder = row("placeholder", "menu.png", "", nullptr)) placeholder->setVisible(false);
        row("resume", "settings.png", Text("resume"), closePopup);
        break;
    case MENU_GAME_OVER:
        row("retry", "retry.png", Text("retry"), [] {
            if (GMGame* game = GMGame::Get()) game->RetryLevel(false);
        });
        row("backtomenu", "menu.png", Text("backtomenu"), back);
        break;
    }
    menu->AlignVertically(2, kvUIPosition::TOP, kvUIPosition::MIDDLE);
    menu->setPositionX(17);
    return menu;
}

engine::MenuItem* UI::CreateAnswerButton(kvUILayoutableMenu* menu, const std::string& label,
                                         std::function<void()> action) {
    return _CreateRectangleButton(menu, "", label, std::move(action), false);
}

void UI::_ShowPopup(bool inGame) {
    if (_openPopup) return;
    engine::Node* node = kvNodeUtils::Node("igm_node");
    engine::Node* spacer = kvNodeUtils::Node("spacer");
    spacer->setContentSize({0, 10});
    spacer->setPositionY(4);
    node->addChild(spacer);
    CreateMenu(node, inGame ? MENU_PAUSE : MENU_SETTINGS);
    _RefreshMusicSoundAnimBtns();
    kvUIPopup* popup = kvUIPopup::Create("igm");
    popup->additionalNode = node;
    popup->tapOutsideCloses = true;
    popup->backCloses = true;
    popup->fullScreenBg = inGame;
    popup->onClose = [this] {
        _openPopup = nullptr;
        _soundButton = _musicButton = _animationsButton = nullptr;
    };
    _openPopup = popup->Open();
    if (!_openPopup) _soundButton = _musicButton = _animationsButton = nullptr;
}

void UI::_RefreshMusicSoundAnimBtns() {
    SaveData* save = SaveData::Main;
    if (!save) return;
    auto setIcon = [](engine::Node* button, const std::string& frame) {
        engine::Node* inner = button ? button->getChildByName("inner") : nullptr;
        auto* icon = inner ? dynamic_cast<engine::Sprite*>(inner->getChildByName("icon")) : nullptr;
        if (icon) icon->setSpriteFrame(frame);
    };
    if (_soundButton) setIcon(_soundButton, save->Sound ? "sound.png" : "sound_off.png");
    if (_musicButton) setIcon(_musicButton, save->Music ? "music.png" : "music_off.png");
    if (_animationsButton) {
        engine::Node* inner = _animationsButton->getChildByName("inner");
        auto* label = inner ? dynamic_cast<kvUILayoutableLabel*>(inner->getChildByName("label")) : nullptr;
        static const char* const VALUES[] = {"ON", "UIONLY", "OFF"};
        const int32_t value = save->Animations >= 0 && save->Animations <= 2 ? save->Animations : 0;
        if (label) label->setString(Text("ANIMATIONS") + ": " + Text(VALUES[value]));
    }
}

void UI::_ToggleMusic() {
    SaveData* save = SaveData::Main;
    if (!save) return;
    save->Music = !save->Music;
    save->SaveGame();
    if (Sounds* sounds = Sounds::Get()) sounds->RefreshMusic();
    _RefreshMusicSoundAnimBtns();
    _Event(save->Music ? "music_on" : "music_off");
}

void UI::_ToggleSound() {
    SaveData* save = SaveData::Main;
    if (!save) return;
    save->ToggleSound();
    save->SaveGame();
    _RefreshMusicSoundAnimBtns();
    _Event(save->Sound ? "sound_on" : "sound_off");
}

void UI::_ToggleAnimations() {
    SaveData* save = SaveData::Main;
    if (!save) return;
    save->ToggleAnimations();
    save->SaveGame();
    _RefreshMusicSoundAnimBtns();
    _Event(std::to_string(save->Animations));
}

void UI::_BackToMenu() {
    if (_openPopup) _openPopup->Close();
    SetUIMode(UI_MODE_LEVEL_SELECTION);
    _Event("back_to_menu");
    if (GMGame* game = GMGame::Get()) game->UnloadLevel();
}

std::string UI::HowToPlayText() {
    std::string text = Text("help_text") + " " + Text("help_text2");
    for (const char* id : {"help_mut_ins", "help_mut_del", "help_mut_sub", "help_mut_inv"})
        text += "\n  " + Text(id);
    return text;
}

void UI::_ShowHowToPlay() {
    kvUIPopup* popup = kvUIPopup::Create("howtoplay");
    popup->text = HowToPlayText();
    popup->textAlignment = 0;
    popup->fullScreenBg = false;
    popup->tapOutsideCloses = true;
    popup->hidesPopupsBelow = true;
    popup->backCloses = true;
    popup->buttons = kvUIPopupButtons::OkNoUIMessage;
    popup->Open();
}

void UI::SplitPlayTime(float playTime, int& hours, int& minutes) {
    const float m = playTime / 60;
    hours = static_cast<int>(m / 60);
    minutes = static_cast<int>(m - static_cast<float>(hours) * 60);
}

std::string UI::StatsText(float playTime) {
    int hours = 0, minutes = 0;
    SplitPlayTime(playTime, hours, minutes);
    std::string time = kvGenerics::Replace(Text("hoursmins"), "<hours>", std::to_string(hours));
    time = kvGenerics::Replace(time, "<minutes>", std::to_string(minutes));
    return Text("playtime") + ":\n" + time + "\n";
}

void UI::_ShowStats() {
    kvUIPopup* popup = kvUIPopup::Create("stats");
    popup->text = StatsText(SaveData::Main ? SaveData::Main->PlayTime : 0);
    popup->fullScreenBg = false;
    popup->tapOutsideCloses = true;
    popup->backCloses = true;
    popup->buttons = kvUIPopupButtons::OkNoUIMessage;
    popup->Open();
}
