// The menus and information popups: the button column of the end-of-level, pause and settings
// popups, the setting toggles, how to play and the statistics.
#include "game/ui/AchievementDetail.h"
#include "game/ui/DailyShare.h"
#include "game/ui/InfoPopup.h"
#include "game/ui/UI.h"

#include "game/canvas/PixelRenderer.h"
#include "game/daily/DailyClock.h"
#include "game/language/LanguageSelection.h"
#include "game/online/Achievements.h"
#include "game/online/CloudAchUI.h"
#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/PackDef.h"
#include "game/sounds/Sounds.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/online/kvAchievement.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

// Without a localisation the id itself is shown, so a label is never left blank for want of one.
std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

// Callers that want the text wrapped pass the width of its column. The result may be null:
// PlaceBelow accepts that, other users test it first.
kvUILayoutableLabel* GreyLabel(const std::string& text, const std::string& name, float maxLineWidth = 0) {
    kvUILayoutableLabel* label =
        kvUILayoutableLabel::create(text, engine::TextHAlignment::LEFT, maxLineWidth);
    if (!label) return nullptr;
    label->setName(name);
    label->setColor(UI::GREY);
    label->setAnchorPoint({0, 0});
    return label;
}

// Spaces, and the no-break spaces French sets before a colon.
std::string Trim(std::string text) {
    const std::string spaces[] = {" ", kvLoc::NARROW_NO_BREAK_SPACE, "\u00A0"};
    // Passes repeat until one removes nothing, because the kinds of space can be mixed: a space, a
    // no-break space and a space again need two passes at the front. The no-break ones take
    // several bytes in UTF-8, so whole strings are compared and cut, never single bytes.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string& space : spaces) {
            if (text.size() >= space.size() && text.compare(0, space.size(), space) == 0) {
                text.erase(0, space.size());
                trimmed = true;
            }
            if (text.size() >= space.size() &&
                text.compare(text.size() - space.size(), space.size(), space) == 0) {
                text.erase(text.size() - space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// Adds `child` with its top-left corner at (x, top); returns its height.
float PlaceBelow(engine::Node* parent, engine::Node* child, float x, float top) {
    // A label that could not be made takes no room: callers subtract the result from their running
    // top without testing the child first.
    if (!parent || !child) return 0;
    const float height = child->getContentSize().height;
    // Counts on the child's anchor being its bottom-left corner. With top at -10 and a height of 8
    // the child goes to y -18, and the next one can start there.
    child->setPosition(x, top - height);
    parent->addChild(child);
    return height;
}

// A column laid out downwards from y 0 to `top` gets its size and moves up onto its bottom-left
// corner, so a popup measures it by its own box: nested nodes would be measured off their parents.
void Seal(engine::Node* column, float top, float width) {
    // With top at -50, a child at y -50 moves to 0 and one at -8 to 42, and the column becomes 50
    // high. Call it once, after the last child is added: a later child would miss the shift, and a
    // second call would shift them all again. Only direct children move; what is inside them goes
    // along.
    for (engine::Node* child : column->getChildren())
        child->setPositionY(child->getPositionY() - top);
    column->setContentSize({width, -top});
}

// Beside each pack's row of the levels completed, at the right edge: a star and the stars won
// out of the pack's three a level. Only packs with a level done.
void AddPackStars(engine::Node* node, float firstRowY) {
    // firstRowY has to be the y at which the levels-completed node was placed, and that node must
    // have been built with STATS_PACK_ROW as its row height, or the stars drift away from their
    // rows.
    SaveData* save = SaveData::Main;
    if (!save) return;
    for (uint32_t pack = 0; pack < PackDefs::Packs.size(); ++pack) {
        // Skipping a pack leaves the others in place, since y below comes from the pack's index
        // and not from a running count.
        if (save->game_play_data.GetNbCompletedLevels(pack) == 0) continue;
        const int32_t stars = save->game_play_data.GetPackStars(pack);
        const size_t levels = PackDefs::Packs[pack].levels.size();
        // A pack of 10 levels counts out of 30, as in "17/30".
        kvUILayoutableLabel* label = GreyLabel(std::to_string(stars) + "/" + std::to_string(3 * levels),
                                               "stars_" + std::to_string(pack));
        if (!label) continue;
        const float y = firstRowY - UI::STATS_PACK_ROW * static_cast<float>(pack);
        const float right = UI::STATS_X + UI::STATS_WIDTH;
        // Rounded up, so that the text ends at the right edge or just short of it, never past it.
        const float width = std::ceil(label->getContentSize().width);
        label->setPosition(right - width, y + 1);
        node->addChild(label);
        if (engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("star.png")) {
            star->setName("star_" + std::to_string(pack));
            star->setAnchorPoint({0, 0});
            // Worked out from the right: the label's width, then the gap, then the star's own
            // width, so a longer count pushes its star further left.
            star->setPosition(right - width - UI::STATS_STAR_GAP - star->getContentSize().width, y);
            node->addChild(star);
        }
    }
}

// "Compare: On" and the like.
std::string SettingText(const char* id, bool on) {
    return UI::WithColon(Text(id)) + " " + Text(on ? "setting_on" : "setting_off");
}

// Reaches the label by name, through the button's "inner" node. If the item, the node or the label
// is missing, nothing changes.
void SetRowLabel(engine::Node* item, const std::string& text) {
    engine::Node* inner = item ? item->getChildByName("inner") : nullptr;
    if (auto* label = inner ? dynamic_cast<kvUILayoutableLabel*>(inner->getChildByName("label")) : nullptr)
        label->setString(text);
}

// The two settings of the puzzle's look, on the pause and settings popups: each row toggles its
// setting, saves, and says its state.
template <typename Row> void AddPlaySettingRows(Row& row) {
    // Without a save there is no state to show or change, so the rows are left out altogether.
    SaveData* save = SaveData::Main;
    if (!save) return;
    struct Toggle {
        const char *name, *icon, *id;
        // A pointer to the member lets one callback serve both settings: another on-off setting of
        // SaveData needs only another entry in the list below.
        bool SaveData::*flag;
    };
    for (const Toggle& toggle :
         {Toggle{"compare", "compare.png", "compare", &SaveData::CompareStrands},
          Toggle{"colourblind", "colourblind.png", "colourblind", &SaveData::ColourBlind}}) {
        // The row's own action is replaced: it needs the row to say the new state.
        kvUILayoutableMenuItemSprite* sprite =
            row(toggle.name, toggle.icon, SettingText(toggle.id, save->*toggle.flag), {});
        if (!sprite) continue;
        // The toggle is captured by value because the list it comes from is gone once the loop
        // ends. The sprite is captured as a plain pointer: the callback belongs to that same
        // sprite.
        sprite->setCallback([toggle, sprite](engine::MenuItem*) {
            // Looked up again at each tap rather than captured, so the callback does not hold on
            // to the save that was there when the menu was built.
            SaveData* main = SaveData::Main;
            if (!main) return;
            // The flag is flipped first; the label and the event below both read it afterwards, so
            // they tell the new state, as in "compare_on".
            main->*toggle.flag = !(main->*toggle.flag);
            main->SaveGame();
            SetRowLabel(sprite, SettingText(toggle.id, main->*toggle.flag));
            if (Sounds* sounds = Sounds::Get()) sounds->Play(SOUND_BTN_ADVANCE);
            UI::_Event(std::string(toggle.name) + (main->*toggle.flag ? "_on" : "_off"));
        });
    }
}

} // namespace

// Builds the button column of one popup. Every type shares the helpers below and differs only in
// its rows and their order. The actions look up the game, the save and the open popup when tapped,
// since these can change while the menu stands.
kvUILayoutableMenu* UI::CreateMenu(engine::Node* parent, MenuType type) {
    kvUILayoutableMenu* menu = kvUI::Get()->CreateMenu(parent, "ui_menu");
    if (!menu) return nullptr;
    // The menu is built before its popup opens, so the layer it belongs to is one above the
    // current one.
    if (kvButtonLayerSelector* layers = kvButtonLayerSelector::Get())
        menu->SetLayer(layers->GetCurrentLayer() + 1);
    // Gives each button its name, by which it can be found later, and returns it so that the
    // toggles can be kept. The result is null when the button could not be made.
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
    // It says where it goes: the daily level came from the main menu, the others from their list.
    const GMGame* current = GMGame::Get();
    // _BackToMenu makes the same daily test when tapped. Change the two together, or the button
    // would name one place and go to another.
    const std::string backText = Text(current && current->IsDaily() ? "backtomenu" : "backtolevels");
    switch (type) {
    case MENU_WIN:
        row("next", "play.png", Text("next"), next);
        // Tested once, while the menu is built: only a daily level gets the row. The callback
        // still tests for the game and the save again.
        if (GMGame* game = GMGame::Get(); game && game->IsDaily())
            row("share", "share.png", Text("share"), [this] {
                GMGame* playing = GMGame::Get();
                SaveData* save = SaveData::Main;
                if (!playing || !save) return;
                const CalendarDate& date = playing->GetDailyDate();
                // The streak is counted as of the level's own day and not of the clock's today, so
                // a level finished after midnight shares the streak of the day it belongs to.
                const int32_t streak = save->daily.CurrentStreak(static_cast<int32_t>(date.DayNumber()));
                // The tooltip confirms the copy, so it appears only when Copy reports success.
                if (DailyShare::Copy(date, playing->GetChrono(),
                                     static_cast<int32_t>(playing->GetMovesMade()), playing->GetPar(),
                                     streak))
                    _ShowTooltip(Text("share_copied"), SHARE_TOOLTIP_Y);
            });
        row("backtomenu", "menu.png", backText, back);
        break;
    case MENU_PAUSE:
        row("resume", "play.png", Text("resume"), closePopup);
        row("retry", "retry.png", Text("retry"), [this] {
            // The pause popup is the one kept in _openPopup, so this row closes it before the
            // level starts again; the retry row of the game-over menu leaves popups alone.
            if (_openPopup) _openPopup->Close();
            if (GMGame* game = GMGame::Get()) game->RetryLevel(true);
        });
        row("howtoplay", "help.png", Text("howtoplay"), howToPlay);
        // The three toggles are kept in members so that _RefreshMusicSoundAnimBtns can reach them.
        // Here they carry only their bare names; the state and the right icon come with that
        // refresh, which whoever shows the menu has to call.
        _musicButton = row("music", "music.png", Text("music"), [this] { _ToggleMusic(); });
        _soundButton = row("sound", "sound.png", Text("sound"), [this] { _ToggleSound(); });
        _animationsButton =
            row("animations", "animations.png", Text("ANIMATIONS"), [this] { _ToggleAnimations(); });
        AddPlaySettingRows(row);
        // The day's solution, once the day is given up.
        if (GMGame* game = GMGame::Get(); game && game->IsDaily())
            row("giveup", "solution.png", Text("give_up"), [this] {
                // Closed first, so that the solution is not given under an open pause popup.
                if (_openPopup) _openPopup->Close();
                if (GMGame* playing = GMGame::Get()) playing->GiveUp();
            });
        row("backtomenu", "menu.png", backText, back);
        break;
    case MENU_SETTINGS:
        row("howtoplay", "help.png", Text("howtoplay"), howToPlay);
        // The same members as in the pause menu. They can be shared because _ShowPopup opens only
        // one of the two popups at a time.
        _musicButton = row("music", "music.png", Text("music"), [this] { _ToggleMusic(); });
        _soundButton = row("sound", "sound.png", Text("sound"), [this] { _ToggleSound(); });
        _animationsButton =
            row("animations", "animations.png", Text("ANIMATIONS"), [this] { _ToggleAnimations(); });
        AddPlaySettingRows(row);
        // The account menu takes the row the pause popup gives to its way back to the menu.
        row("account", "account.png", Text("account"), [] {
            if (CloudAchUI* account = CloudAchUI::Get()) account->Open();
        });
        row("language", "language.png", Text("language"), [] {
            if (kvUIPopup* popup = LanguageSelection::Popup()) popup->Open();
        });
        // Nothing is paused under the settings: their last row only closes them.
        row("resume", "back.png", Text("back"), closePopup);
        break;
    case MENU_GAME_OVER:
        row("retry", "retry.png", Text("retry"), [] {
            if (GMGame* game = GMGame::Get()) game->RetryLevel(false);
        });
        // Whether undo and the solution are offered is decided as the menu is built; the rows do
        // not come or go while it is shown.
        if (GMGame* game = GMGame::Get(); game && game->CanUndo())
            row("undo", "undo.png", Text("undo_move"), [] {
                if (GMGame* playing = GMGame::Get()) playing->Undo();
            });
        if (GMGame* game = GMGame::Get(); game && game->CanShowSolution())
            row("solution", "solution.png", Text("show_solution"), [] {
                if (GMGame* playing = GMGame::Get()) playing->ShowSolution();
            });
        row("backtomenu", "menu.png", backText, back);
        break;
    }
    // Aligned only after the switch, once all the rows are in, since their number depends on the
    // type and on the game.
    menu->AlignVertically(2, kvUIPosition::TOP, kvUIPosition::MIDDLE);
    menu->setPositionX(17);
    return menu;
}

// Returns the button at its usual size when the label fits, and widened when it does not. It can
// be null, as when the button itself could not be made.
engine::MenuItem* UI::CreateAnswerButton(kvUILayoutableMenu* menu, const std::string& label,
                                         std::function<void()> action) {
    kvUILayoutableMenuItemSprite* item = _CreateRectangleButton(menu, "", label, std::move(action), false);
    // A longer label ("Save to cloud") widens its button rather than running over its edges.
    engine::Node* inner = item ? item->getChildByName("inner") : nullptr;
    engine::Node* text = inner ? inner->getChildByName("label") : nullptr;
    if (!text) return item;
    const engine::Size size = item->getContentSize();
    // The text is rounded up and padded on both sides: 61.3 wide with a padding of 4 asks for 62 +
    // 8 = 70, so a button 50 wide grows to 70 and one 80 wide stays as it is.
    const float width = std::ceil(text->getContentSize().width) + 2 * ANSWER_PADDING;
    if (width <= size.width) return item;
    // Both images and the item itself take the new size, so that the button keeps its width when
    // pressed and its content size matches what is drawn. The height does not change.
    const engine::Size wider{width, size.height};
    for (engine::Node* image : {item->getNormalImage(), item->getSelectedImage()})
        if (image) image->setContentSize(wider);
    item->setContentSize(wider);
    // The text was centred for the old width, so it is centred again, on a whole pixel.
    text->setPositionX(std::floor((width - text->getContentSize().width) / 2));
    // The shift of a pressed button is given as a share of its size. One pixel is a smaller share
    // of a wider button, so it has to be set again after the widening.
    item->SetMode(kvMenuItemSprite::MODE_MOVE, {1 / width, -1 / size.height}, inner);
    return item;
}

// Opens the pause popup in a game, or the settings outside one. While either is open a further
// call does nothing, which keeps the toggle members pointing at a single menu.
void UI::_ShowPopup(bool inGame) {
    if (_openPopup) return;
    engine::Node* node = kvNodeUtils::Node("igm_node");
    engine::Node* spacer = kvNodeUtils::Node("spacer");
    // Less air above the settings' rows, which must fit under the main menu's title.
    spacer->setContentSize({0, inGame ? 10.0f : 6.0f});
    spacer->setPositionY(4);
    node->addChild(spacer);
    CreateMenu(node, inGame ? MENU_PAUSE : MENU_SETTINGS);
    // Has to follow CreateMenu, which has just stored the toggles: before this they show neither
    // their state nor the icon for it.
    _RefreshMusicSoundAnimBtns();
    kvUIPopup* popup = kvUIPopup::Create("igm");
    popup->additionalNode = node;
    popup->tapOutsideCloses = true;
    popup->backCloses = true;
    // Dimmed below, the main menu too; the settings keep under the menu's whole title.
    popup->fullScreenBg = true;
    if (!inGame) popup->keepBelow = static_cast<float>(PixelRenderer::CANVAS_HEIGHT) - TITLE_TOP - 1;
    // The toggles go away with the popup, so their pointers are dropped here, or a later refresh
    // would reach for buttons that are gone. Clearing _openPopup is what lets the next popup open.
    popup->onClose = [this] {
        _openPopup = nullptr;
        _soundButton = _musicButton = _animationsButton = nullptr;
    };
    _openPopup = popup->Open();
    // When no popup came of it, the pointers CreateMenu stored are cleared here instead of by
    // onClose.
    if (!_openPopup) _soundButton = _musicButton = _animationsButton = nullptr;
}

// Writes the saved settings onto the toggles. Those not on show are null and skipped, so it can be
// called with no popup open.
void UI::_RefreshMusicSoundAnimBtns() {
    SaveData* save = SaveData::Main;
    if (!save) return;
    // Like setState below, it finds its part by name inside the button's "inner" node and does
    // nothing if any step on the way is missing.
    auto setIcon = [](engine::Node* button, const std::string& frame) {
        engine::Node* inner = button ? button->getChildByName("inner") : nullptr;
        auto* icon = inner ? dynamic_cast<engine::Sprite*>(inner->getChildByName("icon")) : nullptr;
        if (icon) icon->setSpriteFrame(frame);
    };
    // Each toggle says its state in words as well as by its icon.
    auto setState = [](engine::Node* button, const std::string& name, const std::string& state) {
        engine::Node* inner = button ? button->getChildByName("inner") : nullptr;
        auto* label = inner ? dynamic_cast<kvUILayoutableLabel*>(inner->getChildByName("label")) : nullptr;
        if (label) label->setString(WithColon(Text(name)) + " " + Text(state));
    };
    if (_soundButton) {
        setIcon(_soundButton, save->Sound ? "sound.png" : "sound_off.png");
        setState(_soundButton, "sound", save->Sound ? "state_on" : "state_off");
    }
    if (_musicButton) {
        setIcon(_musicButton, save->Music ? "music.png" : "music_off.png");
        setState(_musicButton, "music", save->Music ? "state_on" : "state_off");
    }
    if (_animationsButton) {
        static const char* const VALUES[] = {"ON", "UIONLY", "OFF"};
        // A save can hold any number: outside 0 to 2 it counts as 0, which keeps the index inside
        // VALUES and agrees with AnimationsIcon, whose default is the plain icon. The order of
        // VALUES has to follow the numbers of the setting.
        const int32_t value = save->Animations >= 0 && save->Animations <= 2 ? save->Animations : 0;
        setState(_animationsButton, "ANIMATIONS", VALUES[value]);
        setIcon(_animationsButton, AnimationsIcon(save->Animations));
    }
}

// The flag is saved at once, before the music and the buttons are brought into line with it, and
// the event comes last so that it names the new state.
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
    // The event is just the new number of the setting, such as "2", where music and sound send a
    // name with on or off.
    _Event(std::to_string(save->Animations));
}

void UI::_BackToMenu() {
    if (_openPopup) _openPopup->Close();
    // The daily level was reached from the main menu.
    GMGame* playing = GMGame::Get();
    // The daily test has to come before UnloadLevel, as it asks about the level still loaded.
    // Without a game the way leads to the level selection.
    SetUIMode(playing && playing->IsDaily() ? UI_MODE_MAIN_MENU : UI_MODE_LEVEL_SELECTION);
    _Event("back_to_menu");
    // Unloading comes last, after the mode has changed, and the game is fetched afresh for it.
    if (GMGame* game = GMGame::Get()) game->UnloadLevel();
}

std::string UI::HowToPlayText() {
    return Text("help_text") + " " + Text("help_text2");
}

// Any number that is not one of the two named settings gets the icon for animations fully on.
std::string UI::AnimationsIcon(int32_t setting) {
    switch (setting) {
    case SaveData::ANIMATIONS_UI_ONLY:
        return "animations_ui.png";
    case SaveData::ANIMATIONS_NONE:
        return "animations_off.png";
    default:
        return "animations.png";
    }
}

// Cuts the translated text into lines and each line at its colon: "Tab: next button" gives the
// keys "Tab" and the action "next button". A line without a colon has only keys, and
// CreateKeysNode gives such a line the full width.
std::vector<UI::KeyLine> UI::SplitKeyLines(const std::string& text) {
    std::vector<KeyLine> lines;
    size_t start = 0;
    // The end itself is allowed as a start, which covers an empty text and one ending in a line
    // break; both give an empty last line that is dropped below. After that line start lies past
    // the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Only the first colon divides the line; any later one stays in the action.
        const size_t colon = line.find(':');
        KeyLine entry;
        if (colon == std::string::npos) {
            entry.keys = Trim(line);
        } else {
            entry.keys = Trim(line.substr(0, colon));
            // A heading has nothing after its colon, so the colon is put back onto the keys.
            // Whatever space stood before it has been trimmed by then: "Clavier :" becomes
            // "Clavier:".
            entry.action = Trim(line.substr(colon + 1));
            // "Keyboard:" heads the list.
            if (entry.action.empty()) entry.keys += line.substr(colon, 1);
        }
        // Blank lines are dropped, but a line with an action and no keys is kept.
        if (!entry.keys.empty() || !entry.action.empty()) lines.push_back(entry);
        start = end + 1;
    }
    return lines;
}

// Lays the page out downwards from y 0: top goes further below zero with each part, and Seal lifts
// the whole at the end. The other pages below are built the same way.
kvUILayoutableNode* UI::CreateHowToPlayNode() {
    kvUILayoutableNode* node = kvUILayoutableNode::create("howtoplay_node");
    if (!node) return nullptr;
    float top = 0;
    top -= PlaceBelow(node, GreyLabel(HowToPlayText(), "intro", HOWTOPLAY_WIDTH), HOWTOPLAY_X, top) +
           HOWTOPLAY_GAP;

    // Each move beside its pictogram; its text wraps within its own column.
    for (Mutation mutation : {Mutation::INS, Mutation::DEL, Mutation::SUB, Mutation::INV}) {
        const std::string id = MutationShortId(mutation);
        kvUILayoutableNode* row = kvUILayoutableNode::create("help_" + id);
        // The number goes into the file name: the insertion shows its frame _002, the other
        // mutations their _001.
        const int frame = mutation == Mutation::INS ? 2 : 1;
        engine::Sprite* picture =
            engine::Sprite::createWithSpriteFrameName(id + "_00" + std::to_string(frame) + ".png");
        float height = 0;
        if (picture) {
            picture->setName("picture");
            picture->setAnchorPoint({0, 0});
            // The picture counts for less than its full height, so the row below may move up into
            // its lowest HOWTOPLAY_PICTURE_BLANK pixels.
            height = PlaceBelow(row, picture, 0, 0) - HOWTOPLAY_PICTURE_BLANK;
        } else {
            // The row goes on without its picture; the text keeps its column, so the rows still
            // line up.
            engine::log("no still frame of %s", id.c_str());
        }
        kvUILayoutableLabel* label =
            GreyLabel(Text("help_mut_" + id), "text", HOWTOPLAY_WIDTH - HOWTOPLAY_TEXT_X);
        // The taller of picture and text sets the row's height, and the text also counts the
        // distance it starts down. A picture counting 20 beside a text of 27 that starts 2 down
        // gives 29, and the next row begins 30 lower.
        height = std::max(height,
                          PlaceBelow(row, label, HOWTOPLAY_TEXT_X, -HOWTOPLAY_TEXT_TOP) + HOWTOPLAY_TEXT_TOP);
        row->setPosition(HOWTOPLAY_X, top);
        node->addChild(row);
        top -= height + 1;
    }
    top -= HOWTOPLAY_GAP;

    // The keys have a page of their own: with them the rules would not fit the canvas.
    kvUILayoutableMenu* menu = kvUI::Get() ? kvUI::Get()->CreateMenu(node, "howtoplay_menu") : nullptr;
    if (menu) {
        // The node is complete before OpenInfoPopup is called with it, so the layer is still that
        // of the screen or popup underneath, and its own is one higher.
        if (kvButtonLayerSelector* layers = kvButtonLayerSelector::Get())
            menu->SetLayer(layers->GetCurrentLayer() + 1);
        if (engine::MenuItem* keys = _CreateRectangleButton(
                menu, "keys.png", Text("keyboard"), [] { _ShowKeys(); }, true)) {
            keys->setName("keys");
            keys->setAnchorPoint({0, 0});
            const engine::Size size = keys->getContentSize();
            // Lines up with the popup's own answer button below it.
            keys->setPosition(std::floor((static_cast<float>(PixelRenderer::CANVAS_WIDTH) - size.width) / 2),
                              top - size.height);
            top -= size.height;
        }
    }
    // Comes after the button, so that the height includes it. The button sits in the menu and
    // rises with it. The width leaves the margin HOWTOPLAY_X on both sides.
    Seal(node, top, 2 * HOWTOPLAY_X + HOWTOPLAY_WIDTH);
    return node;
}

// Works in two passes: the first makes all the key labels and finds the widest, the second places
// them with their actions, whose column can only start once that width is known.
kvUILayoutableNode* UI::CreateKeysNode() {
    kvUILayoutableNode* node = kvUILayoutableNode::create("keys_node");
    if (!node) return nullptr;
    float top = 0;
    if (kvUILayoutableLabel* heading = GreyLabel(Text("keyboard"), "heading")) {
        const float x = std::floor(HOWTOPLAY_X + (HOWTOPLAY_WIDTH - heading->getContentSize().width) / 2);
        top -= PlaceBelow(node, heading, x, top) + HOWTOPLAY_GAP;
    }
    // The keys in one column, what they do in the next, wrapped within it.
    const std::vector<KeyLine> lines = SplitKeyLines(Text("howtoplay_keys"));
    float keyWidth = 0;
    std::vector<kvUILayoutableLabel*> keyLabels;
    for (const KeyLine& line : lines) {
        // Long key names wrap in their column rather than squeeze what they do.
        kvUILayoutableLabel* label =
            GreyLabel(line.keys, "key", line.action.empty() ? HOWTOPLAY_WIDTH : HOWTOPLAY_KEYS_WIDTH);
        if (label) label->setColor(KEY_COLOR);
        // A label that failed is stored as null all the same, so that keyLabels[i] goes on
        // matching lines[i].
        keyLabels.push_back(label);
        // Headings are left out of the measure: they may run the full width and would push the
        // actions off to the right.
        if (label && !line.action.empty()) keyWidth = std::max(keyWidth, label->getContentSize().width);
    }
    // With the widest keys at 40.6 and a gap of 4, the actions start at 44, and their labels wrap
    // in what is left of the width.
    const float actionX = std::floor(keyWidth) + HOWTOPLAY_KEY_GAP;
    for (size_t i = 0; i < lines.size(); ++i) {
        float height = PlaceBelow(node, keyLabels[i], HOWTOPLAY_X, top);
        if (!lines[i].action.empty()) {
            kvUILayoutableLabel* action = GreyLabel(lines[i].action, "action", HOWTOPLAY_WIDTH - actionX);
            height = std::max(height, PlaceBelow(node, action, HOWTOPLAY_X + actionX, top));
        }
        // Either side may wrap onto more lines, so the step is the taller of the two and one pixel
        // between rows.
        top -= height + 1;
    }
    Seal(node, top, 2 * HOWTOPLAY_X + HOWTOPLAY_WIDTH);
    return node;
}

void UI::_ShowKeys() {
    OpenInfoPopup("howtoplay_keys", CreateKeysNode());
}

void UI::_ShowHowToPlay() {
    OpenInfoPopup("howtoplay", CreateHowToPlayNode());
}

// Gives whole hours and the minutes left over, dropping the seconds: 7384 seconds are 123 full
// minutes, so 2 hours and 3 minutes. NaN is caught before the clamp, which would let it through to
// the conversion to int, where it has no defined result.
void UI::SplitPlayTime(float playTime, int& hours, int& minutes) {
    // A save can hold any float: no time below 0, and no more hours than an int counts.
    const double seconds = std::isnan(playTime) ? 0 : std::clamp<double>(playTime, 0, MAX_PLAY_SECONDS);
    const double m = std::floor(seconds / 60);
    hours = static_cast<int>(m / 60);
    minutes = static_cast<int>(m - static_cast<double>(hours) * 60);
}

// The translation holds the marks <hours> and <minutes>, so each language can set them in its own
// order and with its own words.
std::string UI::PlayTimeText(float playTime) {
    int hours = 0, minutes = 0;
    SplitPlayTime(playTime, hours, minutes);
    std::string time = kvGenerics::Replace(Text("hoursmins"), "<hours>", std::to_string(hours));
    return kvGenerics::Replace(time, "<minutes>", std::to_string(minutes));
}

// Each line has a name for its node, the translated label and the value as text. Play time, wins
// and losses are always there; CreateStatsNode adds a row for whatever else is returned.
std::vector<UI::StatsLine> UI::StatsSummary(const SaveData& save) {
    std::vector<StatsLine> lines{{"playtime", Text("playtime"), PlayTimeText(save.PlayTime)},
                                 {"wins", Text("stats_wins"), std::to_string(save.Wins)},
                                 {"losses", Text("stats_losses"), std::to_string(save.Losses)}};
    // The daily levels once one is solved: the streak today (0 once a day was missed) and the best.
    if (save.daily.Solved > 0) {
        const int32_t today = static_cast<int32_t>(DailyClock::Today().DayNumber());
        lines.push_back(
            {"daily_streak", Text("stats_daily_streak"), std::to_string(save.daily.CurrentStreak(today))});
        lines.push_back({"daily_best", Text("stats_daily_best"), std::to_string(save.daily.BestStreak)});
    }
    return lines;
}

// The pointers lead into the list held by Achievements, so use them only while that list stands
// unchanged. Without an Achievements object the result is empty.
std::vector<const kvAchievement*> UI::EarnedAchievements(const SaveData& save) {
    std::vector<const kvAchievement*> earned;
    if (Achievements* achievements = Achievements::Get())
        for (const kvAchievement& achievement : achievements->GetList())
            if (Achievements::IsEarned(achievement, save.achievements)) earned.push_back(&achievement);
    return earned;
}

// Lists the times by pack and then by level, an order that stays the same from call to call, so
// the pages of CreateBestTimesNode neither repeat nor miss an entry.
std::vector<UI::StatsLine> UI::BestTimes(SaveData& save) {
    std::vector<StatsLine> times;
    for (uint32_t pack = 0; pack < PackDefs::Packs.size(); ++pack) {
        const PackDef& def = PackDefs::Packs[pack];
        for (uint32_t level = 0; level < def.levels.size(); ++level) {
            const float best = save.game_play_data.GetBestTime(pack, level);
            // A time of 0 or less stands for no time to show.
            if (best <= 0) continue;
            // Levels are counted from 1 for the player: the first level of a pack is its name and
            // "-1".
            const std::string name = def.name + "-" + std::to_string(level + 1);
            times.push_back({"best_" + name, name, FormatChrono(best)});
        }
    }
    return times;
}

// Without a save it returns the node empty, not null. The figures are read once, as it is built.
kvUILayoutableNode* UI::CreateStatsNode() {
    kvUILayoutableNode* node = kvUILayoutableNode::create("stats_node");
    SaveData* save = SaveData::Main;
    if (!node || !save) return node;
    float top = 0;
    // One row a figure, the name on the left and the value on the right: more figures only add
    // rows to the list.
    auto addRow = [&](const StatsLine& line) {
        kvUILayoutableNode* row = kvUILayoutableNode::create(line.name);
        kvUILayoutableLabel* name = GreyLabel(WithColon(line.label), "name");
        kvUILayoutableLabel* value = GreyLabel(line.value, "value");
        // The value is set flush right at STATS_WIDTH, the name at the left. If either label is
        // missing, the other still gives the row its height.
        float height = PlaceBelow(row, name, 0, 0);
        if (value)
            height = std::max(height, PlaceBelow(row, value, STATS_WIDTH - value->getContentSize().width, 0));
        row->setPosition(STATS_X, top);
        node->addChild(row);
        top -= height + 1;
    };
    for (const StatsLine& line : StatsSummary(*save))
        addRow(line);
    top -= STATS_GAP;

    top -= PlaceBelow(node, GreyLabel(Text("stats_levels"), "levels_heading"), STATS_X, top) + 1;
    if (kvUILayoutableNode* packs = CreateLevelsCompletedNode(GamePlayData::ALL_PACKS, STATS_PACK_ROW)) {
        // Its rows hang below its origin, the first one above it.
        packs->setPosition(STATS_X, top - STATS_PACK_ROW);
        node->addChild(packs);
        // Takes the same y as the levels node above, so that each star stands beside its own pack.
        AddPackStars(node, top - STATS_PACK_ROW);
        // The node's own size is not asked; the room is counted instead, one row a pack and at
        // least one row.
        top -= STATS_PACK_ROW * static_cast<float>(std::max<size_t>(PackDefs::Packs.size(), 1)) + STATS_GAP;
    }

    // The best times and the achievements have pages of their own, opened from one row: a
    // list of a hundred levels would not fit, nor the icons of every achievement. The
    // achievements come from the save, so they show offline too.
    const bool hasBest = !BestTimes(*save).empty();
    const bool hasAchievements = Achievements::Get() && !Achievements::Get()->GetList().empty();
    kvUILayoutableMenu* menu =
        (hasBest || hasAchievements) && kvUI::Get() ? kvUI::Get()->CreateMenu(node, "stats_menu") : nullptr;
    if (menu) {
        if (kvButtonLayerSelector* layers = kvButtonLayerSelector::Get())
            menu->SetLayer(layers->GetCurrentLayer() + 1);
        // Either button can be missing, so they are collected first: the whole width has to be
        // known before the row can be centred.
        std::vector<engine::MenuItem*> row;
        if (hasBest)
            if (engine::MenuItem* best = _CreateRectangleButton(
                    menu, "chrono.png", Text("stats_best"), [] { _ShowBestTimes(0); }, true)) {
                best->setName("best");
                row.push_back(best);
            }
        if (hasAchievements)
            if (auto* achievements = kvUI::Get()->CreateButton(menu, "square_btn", [] {
                    // This button comes straight from kvUI, and its callback plays the sound
                    // itself.
                    if (Sounds* sounds = Sounds::Get()) sounds->Play(SOUND_BTN_ADVANCE);
                    _ShowAchievements();
                })) {
                achievements->setName("achievements");
                if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("ach_small.png")) {
                    icon->setName("icon");
                    icon->setAnchorPoint({0, 0});
                    icon->setPosition(2, 2);
                    achievements->addChild(icon, 1);
                    // Pressing moves the icon by a share of the button's size, here one pixel in
                    // 13.
                    achievements->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 13, -1.0f / 13}, icon);
                }
                row.push_back(achievements);
            }
        float width = 0, height = 0;
        for (engine::MenuItem* item : row) {
            // The gap is added only from the second button on: widths of 60 and 13 with a gap of 4
            // add up to 77.
            width += item->getContentSize().width + (width > 0 ? STATS_TIME_GAP : 0);
            height = std::max(height, item->getContentSize().height);
        }
        float x = std::floor((static_cast<float>(PixelRenderer::CANVAS_WIDTH) - width) / 2);
        for (engine::MenuItem* item : row) {
            item->setAnchorPoint({0, 0});
            // The buttons stand on a common bottom line, so a lower one does not hang in the air
            // beside a taller one.
            item->setPosition(x, top - height);
            x += item->getContentSize().width + STATS_TIME_GAP;
        }
        top -= height;
    }
    Seal(node, top, 2 * STATS_X + STATS_WIDTH);
    return node;
}

// Pages count from 0. The flag more tells whether times remain after this page, and it is set
// before the early return, so the caller always gets a value.
kvUILayoutableNode* UI::CreateBestTimesNode(size_t page, bool& more) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("best_node");
    more = false;
    SaveData* save = SaveData::Main;
    if (!node || !save) return node;
    float top = 0;
    if (kvUILayoutableLabel* heading = GreyLabel(Text("stats_best"), "heading")) {
        const float x = std::floor(STATS_X + (STATS_WIDTH - heading->getContentSize().width) / 2);
        top -= PlaceBelow(node, heading, x, top) + STATS_GAP;
    }
    const std::vector<StatsLine> times = BestTimes(*save);
    const size_t perPage = STATS_BEST_COLUMNS * STATS_BEST_ROWS;
    const size_t first = page * perPage;
    // With 20 entries to a page, page 1 of 33 times runs from 20 up to 33 and more stays false. A
    // page past the end shows no entries, since first then lies beyond last.
    const size_t last = std::min(times.size(), first + perPage);
    more = last < times.size();
    kvUILayoutableNode* list = kvUILayoutableNode::create("best_times");
    const float column = STATS_WIDTH / static_cast<float>(STATS_BEST_COLUMNS);
    float listTop = 0;
    for (size_t i = first; i < last; ++i) {
        const size_t col = (i - first) % STATS_BEST_COLUMNS;
        kvUILayoutableNode* entry = kvUILayoutableNode::create(times[i].name);
        // The level in the keys' colour, its time beside it: the columns read apart.
        kvUILayoutableLabel* level = GreyLabel(times[i].label, "level");
        if (level) level->setColor(KEY_COLOR);
        float height = PlaceBelow(entry, level, 0, 0);
        const float timeX = level ? std::floor(level->getContentSize().width) + STATS_TIME_GAP : 0;
        height = std::max(height, PlaceBelow(entry, GreyLabel(times[i].value, "time"), timeX, 0));
        // Rounded down to a whole pixel: in columns 50.5 wide the second one starts at 50. The y
        // counts from the list's own origin, as the list is placed as a whole.
        entry->setPosition(std::floor(column * static_cast<float>(col)), listTop);
        list->addChild(entry);
        // Moves down only when a row is full, or after the last entry, so that a row filled in
        // part still takes its room.
        if (col + 1 == STATS_BEST_COLUMNS || i + 1 == last) listTop -= height + 1;
    }
    list->setPosition(STATS_X, top);
    node->addChild(list);
    // listTop is zero or below, so adding it continues the page under the list.
    top += listTop;
    if (more) {
        kvUILayoutableMenu* menu = kvUI::Get() ? kvUI::Get()->CreateMenu(node, "best_menu") : nullptr;
        if (menu) {
            if (kvButtonLayerSelector* layers = kvButtonLayerSelector::Get())
                menu->SetLayer(layers->GetCurrentLayer() + 1);
            // The page number is copied into the callback, which opens the following page over
            // this one.
            if (engine::MenuItem* next = _CreateRectangleButton(
                    menu, "play.png", Text("next"), [page] { _ShowBestTimes(page + 1); }, true)) {
                next->setName("best_next");
                next->setAnchorPoint({0, 0});
                const engine::Size size = next->getContentSize();
                top -= STATS_GAP;
                next->setPosition(
                    std::floor((static_cast<float>(PixelRenderer::CANVAS_WIDTH) - size.width) / 2),
                    top - size.height);
                top -= size.height;
            }
        }
    }
    Seal(node, top, 2 * STATS_X + STATS_WIDTH);
    return node;
}

void UI::_ShowStats() {
    // Opened from the main menu: over it, clear of its bottom row of buttons.
    OpenInfoPopup("stats", CreateStatsNode(), false, MAIN_MENU_ROW_TOP + 1);
}

// Returns the node empty when there is no save or no Achievements object. The grid shows the whole
// list, while the heading counts the earned ones against it.
kvUILayoutableNode* UI::CreateAchievementsNode() {
    kvUILayoutableNode* node = kvUILayoutableNode::create("ach_node");
    SaveData* save = SaveData::Main;
    Achievements* achievements = Achievements::Get();
    if (!node || !save || !achievements) return node;
    float top = 0;
    const std::vector<const kvAchievement*> earned = EarnedAchievements(*save);
    top -= PlaceBelow(node,
                      GreyLabel(WithColon(Text("stats_achievements")) + " " + std::to_string(earned.size()) +
                                    "/" + std::to_string(achievements->GetList().size()),
                                "ach_heading"),
                      STATS_X, top) +
           STATS_GAP;
    // Every achievement's icon, the earned ones bright, the others dimmed; each a button that
    // tells its name, its goal and when it was earned.
    size_t index = 0;
    // Centres the grid on a whole pixel; the + 1 leaves one pixel of the last step out of its
    // width. A width of 100 with 7 steps of 14 gives 3 / 2, rounded down to 1.
    const float left = STATS_X + std::floor((STATS_WIDTH - STATS_ACH_STEP * STATS_ACH_COLUMNS + 1) / 2);
    kvUILayoutableMenu* menu = kvUI::Get() ? kvUI::Get()->CreateMenu(node, "ach_menu") : nullptr;
    if (menu) {
        if (kvButtonLayerSelector* layers = kvButtonLayerSelector::Get())
            menu->SetLayer(layers->GetCurrentLayer() + 1);
        // With the menu at the origin, a position means the same in the menu as in the node, so
        // the icons can go into either below.
        menu->setPosition(0, 0);
    }
    for (const kvAchievement& achievement : achievements->GetList()) {
        auto icon = achievement.params.find("icon");
        // An achievement without an icon, or whose sprites or button fail, uses up no cell: index
        // grows only once a button is placed, so the grid has no holes.
        if (icon == achievement.params.end()) continue;
        engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(icon->second);
        // A second sprite of the same image, because a node can have only one parent and each
        // state of the button needs its own. The pressed one is tinted grey below.
        engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(icon->second);
        if (!normal || !pressed) continue;
        const bool has = Achievements::IsEarned(achievement, save->achievements);
        for (engine::Sprite* image : {normal, pressed})
            image->setOpacity(has ? 255 : STATS_ACH_DIM);
        pressed->setColor(GREY);
        // Points at the entry in the list and not at anything local to the loop, since the
        // callback runs long after the loop has ended.
        const kvAchievement* shown = &achievement;
        auto* item = kvUILayoutableMenuItemSprite::create(normal, pressed, [shown](engine::MenuItem*) {
            if (Sounds* sounds = Sounds::Get()) sounds->Play(SOUND_BTN_ADVANCE);
            AchievementDetail::Show(*shown);
        });
        if (!item) continue;
        item->setName((has ? "earned_" : "locked_") + achievement.id);
        item->setAnchorPoint({0, 0});
        // With 7 columns, index 9 falls in column 2 of row 1. The y below uses row + 1 because the
        // position is the icon's bottom edge, one step under the row's top.
        const size_t column = index % STATS_ACH_COLUMNS, row = index / STATS_ACH_COLUMNS;
        item->setPosition(left + static_cast<float>(column) * STATS_ACH_STEP,
                          top - static_cast<float>(row + 1) * STATS_ACH_STEP);
        if (menu) {
            menu->addChild(item);
        } else {
            node->addChild(item);
        }
        ++index;
    }
    // Rounds the rows up: 15 icons in 7 columns take (15 + 6) / 7 = 3 rows, and no icons take
    // none.
    top -=
        static_cast<float>((index + STATS_ACH_COLUMNS - 1) / STATS_ACH_COLUMNS) * STATS_ACH_STEP + STATS_GAP;
    Seal(node, top, 2 * STATS_X + STATS_WIDTH);
    return node;
}

void UI::_ShowAchievements() {
    OpenInfoPopup("stats_ach", CreateAchievementsNode());
}

// The first page has the plain name and the later ones count from 2: page 1 is "stats_best_2".
std::string UI::BestTimesPopupName(size_t page) {
    return page == 0 ? "stats_best" : "stats_best_" + std::to_string(page + 1);
}

void UI::_ShowBestTimes(size_t page) {
    // Needed only for the call: CreateBestTimesNode adds the button to the next page itself.
    bool more = false;
    // Pages open over each other; each its own name, so a closing answer finds its own page.
    OpenInfoPopup(BestTimesPopupName(page), CreateBestTimesNode(page, more));
}
