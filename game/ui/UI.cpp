/*
 * Runs the game's interface as a set of modes: main menu, level selection, the steps of a move,
 * and the end of a level. Install builds the menus and hides them, and SetUIMode then decides what
 * shows, rebuilding the mutation and letter buttons on each call. A move passes from
 * `_MutationTapped` to `_ValidLineTapped` and, if it needs a letter, `_ACTGTapped`; `_Mutate`
 * checks it and gives it to GMGame. These steps share `_mutation`, `_position`, `_maxPosition` and
 * `_letters`, which have to be set before the mode that reads them.
 */
#include "game/ui/UI.h"

#include "game/canvas/PixelRenderer.h"
#include "game/daily/DailyClock.h"
#include "game/dna/DNANode.h"
#include "game/levelselect/LevelSelectNode.h"
#include "game/play/GMGame.h"
#include "game/progress/GamePlayData.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/MoveRules.h"
#include "game/puzzle/PackDef.h"
#include "game/sounds/Sounds.h"
#include "game/ui/DailySteps.h"
#include "game/ui/UIHelper.h"
#include "game/ui/UIKeyboard.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUILayoutableSprite.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

UI* UI::_instance = nullptr;

namespace {
constexpr Mutation ALL_MUTATIONS[] = {Mutation::INS, Mutation::DEL, Mutation::SUB, Mutation::INV};
// The order here is the order in which the letter buttons are offered.
constexpr ACTG ALL_LETTERS[] = {ACTG::T, ACTG::C, ACTG::A, ACTG::G};

// The id doubles as the text when there is no localisation service.
std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

void Play(SoundType sound) {
    if (Sounds* sounds = Sounds::Get()) sounds->Play(sound);
}

float Width() {
    return static_cast<float>(PixelRenderer::CANVAS_WIDTH);
}
float Height() {
    return static_cast<float>(PixelRenderer::CANVAS_HEIGHT);
}

// Accepts a null item or an empty frame name, so callers can pass on the result of a failed
// button, or ask for no icon, without testing first. The child's name "icon" is what callers later
// use to find it.
void AddIcon(engine::Node* item, const std::string& frame, engine::Vec2 position) {
    if (frame.empty() || !item) return;
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(frame);
    if (!icon) {
        engine::log("no frame %s", frame.c_str());
        return;
    }
    icon->setName("icon");
    icon->setAnchorPoint({0, 0});
    icon->setPosition(position);
    item->addChild(icon, 1);
}
// A hidden sprite on the normal image that _BlinkButton flashes.
void AddBlink(kvUILayoutableMenuItemSprite* item, const std::string& frame) {
    engine::Node* normal = item ? item->getNormalImage() : nullptr;
    if (!normal) return;
    engine::Sprite* blink = engine::Sprite::createWithSpriteFrameName(frame);
    if (!blink) return;
    blink->setName("blink");
    blink->setAnchorPoint({0, 0});
    blink->setVisible(false);
    normal->addChild(blink, 1);
}
} // namespace

UI::UI() {
    // A second instance is logged and still takes over the pointer; the destructor therefore
    // clears the pointer only when it is its own.
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

UI::~UI() {
    if (_instance == this) _instance = nullptr;
}

// Labels are anchored at their bottom left corner, so a caller that wants one centred computes the
// offset itself and rounds it down to a whole pixel. The result can be null.
kvUILayoutableLabel* UI::_Label(const std::string& text) {
    kvUILayoutableLabel* label = kvUILayoutableLabel::create(text);
    if (label) {
        label->setColor(GREY);
        label->setAnchorPoint({0, 0});
    }
    return label;
}

kvUILayoutableMenuItemSprite* UI::_CreateSquareButton(kvUILayoutableMenu* menu, const std::string& icon,
                                                      std::function<void()> action) {
    kvUILayoutableMenuItemSprite* item = kvUI::Get()->CreateButton(menu, "square_btn", std::move(action));
    AddIcon(item, icon, {2, 2});
    // The icon sinks a pixel right and down with the pressed image.
    if (engine::Node* moved = item ? item->getChildByName("icon") : nullptr)
        item->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 13, -1.0f / 13}, moved);
    return item;
}

kvUILayoutableMenuItemSprite* UI::_CreateRoundButton(kvUILayoutableMenu* menu, const std::string& icon,
                                                     std::function<void()> action) {
    kvUILayoutableMenuItemSprite* item = kvUI::Get()->CreateButton(menu, "btn_small", std::move(action));
    if (item) item->touchMargin = 4;
    // The overlay is what `_BlinkButton` looks for; square buttons made by the method above have
    // none, so asking them to blink does nothing.
    AddBlink(item, "btn_small_blink.png");
    AddIcon(item, icon, {1, 1});
    if (engine::Node* moved = item ? item->getChildByName("icon") : nullptr)
        item->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 15, -1.0f / 15}, moved);
    return item;
}

// Makes a wide button by stretching the square one's frames. It is 45 wide with text alone and 90
// with an icon, unless a positive `width` replaces that. With a null `menu` the button is returned
// without a parent and the caller has to place it. With `sound` set, the advance sound is played
// after the action, so such an action should not play it too.
kvUILayoutableMenuItemSprite* UI::_CreateRectangleButton(kvUILayoutableMenu* menu, const std::string& icon,
                                                         const std::string& text,
                                                         std::function<void()> action, bool sound,
                                                         float width) {
    // The 8 by 8 centre, starting 3 in from the corner, is the part to stretch; the borders keep
    // their thickness at any width.
    const engine::Rect insets{3, 3, 8, 8};
    engine::Size size = icon.empty() ? engine::Size{45, 13} : engine::Size{90, 13};
    if (width > 0) size.width = width;
    engine::Scale9Sprite* normal = engine::Scale9Sprite::createWithSpriteFrameName("square_btn.png", insets);
    engine::Scale9Sprite* pressed =
        engine::Scale9Sprite::createWithSpriteFrameName("square_btn_down.png", insets);
    if (!normal || !pressed) {
        engine::log("no rectangle button frames");
        return nullptr;
    }
    normal->setContentSize(size);
    pressed->setContentSize(size);
    auto* item = kvUILayoutableMenuItemSprite::create(normal, pressed,
                                                      [action = std::move(action), sound](engine::MenuItem*) {
                                                          if (action) action();
                                                          if (sound) Play(SOUND_BTN_ADVANCE);
                                                      });
    if (!item) return nullptr;
    // Icon and label share this node so that one move mode shifts both together when the button is
    // pressed.
    engine::Node* inner = engine::Node::create();
    inner->setName("inner");
    item->addChild(inner, 1);
    if (!icon.empty()) AddIcon(inner, icon, {3, 2});
    if (kvUILayoutableLabel* label = _Label(text)) {
        label->setName("label");
        // Text alone is centred: a 20-wide label on a 45-wide button starts at floor(25 / 2) = 12.
        // Beside an icon it starts at a fixed column instead.
        const float x =
            icon.empty() ? std::floor((size.width - label->getContentSize().width) / 2) : BUTTON_LABEL_X;
        label->setPosition(x, 3);
        inner->addChild(label);
    }
    // The shift is a fraction of the button's size, so dividing by the real width keeps it at one
    // pixel: 1/90 of a 90-wide button, 1/45 of a 45-wide one.
    item->SetMode(kvMenuItemSprite::MODE_MOVE, {1 / size.width, -1 / size.height}, inner);
    if (menu) menu->addChild(item);
    return item;
}

// Builds the elements once, gathers them into groups by screen, then hides them until a mode asks
// for them. Without a canvas or UI service it stops before building the menus, a case SetUIMode
// tests for before it touches them.
void UI::Install() {
    kvUIPopup::DEFAULT_FULLSCREEN_BG_COLOR = engine::Color4B{32, 41, 83, 255};
    PixelRenderer* canvas = PixelRenderer::Get();
    kvUI* ui = kvUI::Get();
    if (!canvas || !ui) {
        engine::log("the interface needs the canvas and the UI service");
        return;
    }
    engine::Node* main = canvas->GetMain();
    const float W = Width(), H = Height();

    _lsHeader = kvUILayoutableNode::create("ls_header");
    if (_lsHeader) {
        canvas->addChild(_lsHeader, 0);
        if (engine::Sprite* header = engine::Sprite::createWithSpriteFrameName("ls_header.png")) {
            header->setAnchorPoint({0, 0});
            header->setPosition(0, H - header->getContentSize().height);
            _lsHeader->addChild(header);
        }
        // In Layout the first pair of coordinates is the place while hidden and the second the
        // resting place: this header slides down from y 10 to y 0.
        canvas->Layout(_lsHeader, 0, 10, 0, 0, 0);
        // The level selection gets its progress display and its way to start a level through these
        // hooks, so this is where it is tied to the rest of the interface.
        LevelSelectNode::Hooks hooks;
        hooks.createProgress = [](uint32_t pack) -> engine::Node* { return CreateLevelsCompletedNode(pack); };
        hooks.updateProgress = [](engine::Node* display) { _UpdateLevelsCompletedNode(display); };
        hooks.play = [](uint32_t pack, uint32_t level) {
            if (GMGame* game = GMGame::Get())
                game->Play(static_cast<int32_t>(pack), static_cast<int32_t>(level));
        };
        _levelSelect = LevelSelectNode::create(_lsHeader, std::move(hooks));
        if (_levelSelect) {
            // Added to the canvas only if creation has not already given it a parent.
            if (!_levelSelect->getParent()) canvas->addChild(_levelSelect, 0);
            canvas->Layout(_levelSelect, W, 10, 27, 10, kvUILayout::POS_KEEP_Y);
            _levelSelectionGroup.push_back(_levelSelect);
        }
        // The header goes to the front of the group, and is in it even when the level selection
        // could not be created.
        _levelSelectionGroup.insert(_levelSelectionGroup.begin(), _lsHeader);
    }

    _menuHelix = DNANode::create(StringToDNA(MENU_HELIX), DNA_LETTERS_HIDDEN);
    if (_menuHelix) {
        _menuHelix->setName("menu_helix");
        canvas->addChild(_menuHelix, 0);
        _menuHelix->Animate(DNA_ANIM_TURNING, -20);
        canvas->Layout(_menuHelix, -20, H / 2 + 1, 20, H / 2 + 1, 0);
    }
    kvUILayoutableSprite* title = kvUILayoutableSprite::createWithSpriteFrameName("title.png");
    if (title) {
        title->setName("title");
        canvas->addChild(title, 0);
        canvas->Layout(title, 150, H - TITLE_TOP, 48, H - TITLE_TOP, 0);
    }
    _mainButtons = ui->CreateMenu(main, "menu_btn");
    if (auto* stats = _CreateSquareButton(_mainButtons, "stats.png", [] {
            _Event("stats");
            Play(SOUND_BTN_ADVANCE);
            _ShowStats();
        }))
        stats->setName("stats");
    if (auto* settings = _CreateSquareButton(_mainButtons, "settings.png", [this] {
            _Event("settings");
            Play(SOUND_BTN_ADVANCE);
            _ShowPopup(false);
        }))
        settings->setName("settings");
    _mainButtons->AlignHorizontally(1);
    canvas->Layout(_mainButtons, W - 21, -20, W - 21, 1, 0);

    _playMenu = ui->CreateMenu(main, "play_btn");
    if (kvUILayoutableMenuItemSprite* play =
            ui->CreateButton(_playMenu, "play_btn", [this] { PlayTapped(); })) {
        play->setName("play");
        engine::Node* node = engine::Node::create();
        node->setName("play_node");
        play->addChild(node, 1);
        AddIcon(node, "play.png", {14, 14});
        if (kvUILayoutableLabel* label = _Label(Text("play"))) {
            label->setColor(engine::Color3B::WHITE);
            label->setPosition(std::floor((38 - label->getContentSize().width) / 2), 5);
            node->addChild(label);
        }
        // The triangle blinks to draw the eye; the whole content sinks while pressed.
        if (engine::Node* triangle = node->getChildByName("icon"))
            triangle->runAction(kvNodeUtils::CreateBlinkAction(BACK_IN, 0, 0, 0.5f, 0.15f, 0, 255, -1));
        play->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 37, -1.0f / 29}, node);
    }
    canvas->Layout(_playMenu, W - 3, H - 76, W / 2 + 2, H - 76, 0);

    _dailyMenu = ui->CreateMenu(main, "daily");

    // The other games are promoted only to players who come back.
    if (SaveData::Main && SaveData::Main->NbRuns > 1) {
        // Laying it out puts it on the canvas.
        _otherGame = _CreateOtherGameNode();
    }
    _mainMenuGroup = {_otherGame, title, _menuHelix, _mainButtons, _playMenu};
    // The promotion is absent on a first run and the title's frame may be missing. Dropping nulls
    // here lets the loops over this group use its members without a test.
    std::erase(_mainMenuGroup, nullptr);

    // Kept out of the main menu group because it has a condition of its own: it shows only once a
    // level has been completed.
    _levelsCompleted = CreateLevelsCompletedNode(GamePlayData::ALL_PACKS);
    if (_levelsCompleted) {
        canvas->addChild(_levelsCompleted, 0);
        const float y = MainMenuLevelsCompletedY(PackDefs::Packs.size());
        canvas->Layout(_levelsCompleted, W, y, 56, y, 0);
    }

    // Stays empty here. SetUIMode fills it, since the buttons offered and their counts depend on
    // the level and the tutorial.
    _chooseMutationMenu = ui->CreateMenu(main, "choose mutation");
    _chooseMutationMenu->setLocalZOrder(11);

    _mutationHeader = ui->CreateMenu(main, "mutation header");
    _mutationHeader->setLocalZOrder(11);

    _cancelMenu = ui->CreateMenu(main, "back");
    _CreateSquareButton(_cancelMenu, "back.png", [this] { _CancelTapped(); });
    canvas->Layout(_cancelMenu, -10, H - 39, 0, H - 39, 0);

    // Both buttons lie on the same spot and do the same thing. SetUIMode shows "back" on the menu
    // screens and "menu" within a level, so one of the two is visible at a time.
    _topLeftMenu = ui->CreateMenu(main, "menu");
    _topLeftMenuButton = _CreateSquareButton(_topLeftMenu, "menu.png", [this] { MenuTapped(); });
    _topLeftBack = _CreateSquareButton(_topLeftMenu, "back.png", [this] { MenuTapped(); });
    if (_topLeftMenuButton) _topLeftMenuButton->setName("menu");
    if (_topLeftBack) _topLeftBack->setName("back");

    kvUILayoutableMenu* helpMenu = ui->CreateMenu(main, "help");
    if (auto* help = _CreateSquareButton(helpMenu, "help.png", [] {
            _Event("help_ingame");
            Play(SOUND_BTN_ADVANCE);
            _ShowHowToPlay();
        }))
        help->setName("help");
    canvas->Layout(helpMenu, 13, H, 13, H - 13, 0);
    canvas->Layout(_topLeftMenu, -10, H - 13, 0, H - 13, 0);

    _letterMenu = ui->CreateMenu(main, "sel actg");

    _positionMenu = ui->CreateMenu(main, "sel line");
    struct Spec {
        const char* icon;
        const char* name;
        float y;
        std::function<void()> action;
    };
    // The menu's x of 58, set after the loop, places the whole column, so the entries give just
    // their heights.
    for (const Spec& spec : {Spec{"icon_valid.png", "valid", 110, [this] { _ValidLineTapped(); }},
                             Spec{"icon_up.png", "up", 57, [this] { _UpTapped(); }},
                             Spec{"icon_down.png", "down", 28, [this] { _DownTapped(); }}}) {
        if (kvUILayoutableMenuItemSprite* item = _CreateRoundButton(_positionMenu, spec.icon, spec.action)) {
            item->setName(spec.name);
            item->setPosition(0, spec.y);
            // Remembered because `_RefreshDNASel` hides the confirm button while the tutorial
            // wants another position.
            if (std::string(spec.name) == "valid") _validButton = item;
        }
    }
    _positionMenu->setPosition(58, 0);

    _CreateBottomHelp();

    _chrono = kvUILayoutableNode::create("chrono");
    canvas->addChild(_chrono, 0);
    // The node has no width: its origin is where the time starts, and the icon hangs 11 to the
    // left. The digits can grow without moving either.
    _chrono->setContentSize({0, 9});
    AddIcon(_chrono, "chrono.png", {-11, 0});
    _chronoLabel = _Label("0:00");
    if (_chronoLabel) {
        _chronoLabel->setName("text");
        _chrono->addChild(_chronoLabel);
    }
    canvas->Layout(_chrono, CHRONO_X, H, CHRONO_X, H - 10, 0);
    _inGameGroup = {_chrono, helpMenu};

    _CreateInstructions();

    for (kvUILayoutable* element : _mainMenuGroup)
        UIHelper::HideNode(element, true);
    if (_levelsCompleted) UIHelper::HideNode(_levelsCompleted, true);
    if (_dailyMenu) UIHelper::HideNode(_dailyMenu, true);
    for (kvUILayoutable* element : _inGameGroup)
        UIHelper::HideNode(element, true);
    for (kvUILayoutable* element : _levelSelectionGroup)
        UIHelper::HideNode(element, true);
    for (kvUILayoutableMenu* menu : {_cancelMenu, _topLeftMenu})
        UIHelper::HideNode(menu, true);
    for (kvUILayoutableMenu* menu : {_chooseMutationMenu, _letterMenu, _positionMenu})
        menu->setVisible(false);

    // The keyboard keeps a reference to this object and is installed last, when the menus exist.
    _keyboard = std::make_unique<UIKeyboard>(*this);
    _keyboard->Install();
}

namespace {
// The screens a mode belongs to: the main menu, the level selection, a level (its steps and its end).
int ScreenOf(UIMode mode) {
    if (mode == UI_MODE_MAIN_MENU || mode == UI_MODE_LEVEL_SELECTION) return mode;
    // One shared value for the modes of a level, so going from one step to the next is not a
    // change of screen. It has to differ from the values of the two menu modes returned above.
    return 2;
}
} // namespace

// The single place where the interface changes state. It may be called with the current mode to
// refresh the screen: the buttons are then rebuilt with fresh counts and a tooltip stays up.
// Pointers to mutation or letter buttons do not outlive a call, because both menus are emptied.
// Callers must set `_mutation` before entering the position step and `_letters` before the letter
// step.
void UI::SetUIMode(UIMode mode) {
    const UIMode previous = _mode;
    _mode = mode;
    // The mode is recorded even when the menus have not been built; the rest needs them.
    if (!_chooseMutationMenu) return;
    // A new screen comes in once the old one has left, not over it; a step within the level at once.
    _enterDelay = ScreenOf(previous) != ScreenOf(mode) ? UIHelper::BUTTON_LEAVE_TIME : 0;
    // A finished level and a new attempt count as the same screen, so the rule above would give no
    // delay. Leaving a win or a loss waits anyway.
    if (previous == UI_MODE_WON || previous == UI_MODE_GAME_OVER) _enterDelay = UIHelper::BUTTON_LEAVE_TIME;
    _chooseMutationMenu->removeAllChildren();
    _letterMenu->removeAllChildren();
    const float H = Height();
    GMGame* game = GMGame::Get();
    if (mode != previous) _RemoveTooltip();

    const bool stepping = mode == UI_MODE_CHOOSE_POSITION || mode == UI_MODE_CHOOSE_LETTER;
    if (stepping) {
        UIHelper::ShowNode(_cancelMenu, false, _enterDelay);
    } else {
        UIHelper::HideNode(_cancelMenu, false, UIHelper::OFFSCREEN, BACKINGAME_LEAVE_TIME);
    }
    UIHelper::ShowHide(_topLeftMenu, mode != UI_MODE_MAIN_MENU, _enterDelay);
    // Relies on the order of the modes: those below UI_MODE_CHOOSE_MUTATION are menu screens, the
    // rest belong to a level.
    if (_topLeftBack) _topLeftBack->setVisible(mode < UI_MODE_CHOOSE_MUTATION);
    if (_topLeftMenuButton) _topLeftMenuButton->setVisible(mode >= UI_MODE_CHOOSE_MUTATION);

    if (_levelSelect) {
        if (mode == UI_MODE_LEVEL_SELECTION) {
            _levelSelect->RefreshMainNode();
        } else {
            _levelSelect->StopSwipe();
        }
    }
    UIHelper::ShowHide(_levelSelectionGroup, mode == UI_MODE_LEVEL_SELECTION, _enterDelay);
    const Tutorial* tutorial = game ? &game->GetTutorial() : nullptr;
    // True only with a non-null `tutorial`, which is why the code below can use the pointer after
    // testing this flag alone.
    const bool tutoRunning = tutorial && tutorial->IsRunning();
    if (mode == UI_MODE_CHOOSE_MUTATION) {
        for (Mutation mutation : ALL_MUTATIONS) {
            // The tutorial can hold back kinds of mutation; without a game no kind is filtered
            // out.
            if (tutorial && !tutorial->ShowMutationButton(mutation)) continue;
            _CreateMutationButton(_chooseMutationMenu, mutation);
        }
        if (tutoRunning)
            for (engine::Node* button : _chooseMutationMenu->getChildren())
                _BlinkButton(button, true);
        _chooseMutationMenu->AlignVertically(1, kvUIPosition::TOP, kvUIPosition::BOTTOM);
        // The column sits at a different height while the tutorial is running.
        _chooseMutationMenu->setPosition(8, tutoRunning ? H - 100 : H - MUTATIONS_TOP);
    }
    UIHelper::ShowAfter(_chooseMutationMenu, mode == UI_MODE_CHOOSE_MUTATION, _enterDelay);
    UIHelper::ShowAfter(_letterMenu, mode == UI_MODE_CHOOSE_LETTER, _enterDelay);
    UIHelper::ShowAfter(_positionMenu, mode == UI_MODE_CHOOSE_POSITION, _enterDelay);

    if (mode == UI_MODE_CHOOSE_LETTER) {
        for (ACTG letter : _letters) {
            _CreateACTGButton(_letterMenu, letter);
            // The button just added is the menu's last child; the test for an empty menu covers a
            // button that could not be created. The tutorial's letter alone blinks.
            if (tutoRunning && letter == tutorial->GetACTGToUse() && !_letterMenu->getChildren().empty())
                _BlinkButton(_letterMenu->getChildren().back(), true);
        }
        _letterMenu->AlignHorizontally(8);
        // The start shifts one unit per letter: 59 for four letters, 58 for three.
        _letterMenu->setPosition(static_cast<float>(_letters.size()) + 55, H - 72);
    } else if (mode == UI_MODE_CHOOSE_POSITION) {
        const int32_t length =
            game && game->GetPlayerDNA() ? static_cast<int32_t>(game->GetPlayerDNA()->GetDNA().size()) : 0;
        // Worked out on each entry, as the range depends on both the kind of mutation and the
        // strand's present length.
        _maxPosition = MaxPosition(_mutation, length);
        // Back from the letter choice keeps the place the player had chosen.
        if (previous != UI_MODE_CHOOSE_LETTER) _position = 0;
        // The upper bound is raised to 0 because the range can be -1 on a strand too short for the
        // mutation, and std::clamp is undefined when its bounds are reversed.
        _position = std::clamp(_position, 0, std::max(0, _maxPosition));
        _RefreshDNASel();
    } else if (game && game->GetPlayerDNA()) {
        // The largest unsigned value stands for no selection, so the cursor leaves the strand
        // outside the position step.
        game->GetPlayerDNA()->SetSelection(static_cast<uint32_t>(-1), Mutation::DEL);
    }

    if (mode == UI_MODE_MAIN_MENU) {
        UIHelper::ShowNodes(_mainMenuGroup, false, _enterDelay);
    } else {
        UIHelper::HideNodes(_mainMenuGroup, false);
    }
    // The levels-completed display joins the main menu once a level is done.
    if (_levelsCompleted) {
        SaveData* save = SaveData::Main;
        const bool anyCompleted =
            save && save->game_play_data.GetNbCompletedLevels(GamePlayData::ALL_PACKS) > 0;
        if (mode == UI_MODE_MAIN_MENU && anyCompleted) {
            // The numbers are brought up to date just before the display comes in, since a level
            // may have been completed since it last showed.
            _UpdateLevelsCompletedNode(_levelsCompleted);
            UIHelper::ShowNode(_levelsCompleted, false, _enterDelay);
        } else {
            UIHelper::HideNode(_levelsCompleted, false);
        }
    }
    _RefreshDailyButton(mode);
    UIHelper::ShowHide(_inGameGroup, InGame(mode), _enterDelay);
    if (_bottomHelp) UIHelper::ShowHide(_bottomHelp, InGame(mode), _enterDelay);
    _RefreshMutationHeader(mode);
    _RefreshLevelBadge(mode);
    _SetTutoText();
    _RefreshInstructions();
}

void UI::NewLevel() {
    _UpdateChronoTime(0);
    _PlaceBottomHelp();
}

void UI::PlayTapped() {
    Play(SOUND_BTN_ADVANCE);
    SaveData* save = SaveData::Main;
    // Until the very first level is completed, Play skips the level selection and starts that
    // level at once.
    if (save && save->game_play_data.IsLevelCompleted(0, 0)) {
        SetUIMode(UI_MODE_LEVEL_SELECTION);
        return;
    }
    if (GMGame* game = GMGame::Get()) game->Play(0, 0);
}

// No sound is played here: the daily button was created with its sound on and plays it after this
// call.
void UI::DailyTapped() {
    _Event("daily");
    if (GMGame* game = GMGame::Get()) game->PlayDaily();
}

std::string UI::DailyButtonText(int32_t day, int32_t month, bool solved) {
    kvLoc* loc = kvLoc::Get();
    if (!loc) return "daily";
    // The formatter counts months from 0 and the date from 1, so March goes in as 3 and is passed
    // on as 2.
    std::string text = loc->GetText("daily") + " " + loc->FormatDateDayMon(day, month - 1);
    if (solved) text += " " + loc->ParseLoc("<iconok>");
    return text;
}

// Shows the button on the main menu once the tutorial levels are completed. Its text holds the
// date and the solved mark, so comparing the text with the last one is enough to know whether a
// rebuild is needed. Its width follows the text, and its place follows the width.
void UI::_RefreshDailyButton(UIMode mode) {
    if (!_dailyMenu) return;
    SaveData* save = SaveData::Main;
    const bool offered = mode == UI_MODE_MAIN_MENU && save && save->game_play_data.AreTutoLevelsCompleted();
    if (!offered) {
        UIHelper::HideNode(_dailyMenu, false);
        return;
    }
    // Read again each time the menu shows: the day may have turned, or just been solved.
    const CalendarDate today = DailyClock::Today();
    const bool solved = save->daily.IsSolved(static_cast<int32_t>(today.DayNumber()));
    const std::string text = DailyButtonText(today.day, today.month, solved);
    // Built again only when its text changes: the keys' focus may rest on it.
    if (text == _dailyText && _dailyMenu->getChildByName("daily")) {
        UIHelper::ShowNode(_dailyMenu, false, _enterDelay);
        return;
    }
    _dailyText = text;
    // Made only to be measured: the button needs its width before it can create its own label.
    kvUILayoutableLabel* measure = _Label(text);
    const float textWidth = measure ? std::ceil(measure->getContentSize().width) : 0;
    // The icon's column, the text, and the padding after it.
    const float width = BUTTON_LABEL_X + textWidth + DAILY_PADDING;
    _dailyMenu->removeAllChildren();
    if (auto* daily = _CreateRectangleButton(
            _dailyMenu, DAILY_ICON, text, [this] { DailyTapped(); }, true, width)) {
        daily->setName("daily");
        if (engine::Node* inner = daily->getChildByName("inner"))
            if (engine::Node* steps = DailySteps::Create(DailySteps::Lit(today))) {
                steps->setPosition(std::floor((width - DailySteps::WIDTH) / 2), DAILY_STEPS_Y);
                inner->addChild(steps);
            }
    }
    // Finds the left edge of the leftmost button in the corner. An anchor inside a button shifts
    // that edge: at x 10 with width 13 and anchor 0.5 it lies at 3.5 within the menu. The menu's x
    // is the same hidden or shown, so reading it during a slide gives the resting value.
    float right = Width();
    if (_mainButtons)
        for (engine::Node* button : _mainButtons->getChildren())
            right = std::min(right, _mainButtons->getPositionX() + button->getPositionX() -
                                        button->getContentSize().width * button->getAnchorPoint().x);
    if (PixelRenderer* canvas = PixelRenderer::Get()) {
        const float x = std::floor(right - DAILY_GAP - width);
        canvas->Layout(_dailyMenu, x, -20, x, 1, 0);
    }
    UIHelper::ShowNode(_dailyMenu, false, _enterDelay);
}

// Goes back one step, from letters to position or from position to mutations, and returns whether
// it did. False means the current mode has no step to leave, so the caller can give the request
// another meaning.
bool UI::BackInGameTapped() {
    if (_mode != UI_MODE_CHOOSE_POSITION && _mode != UI_MODE_CHOOSE_LETTER) return false;
    Play(SOUND_BTN_BACK);
    SetUIMode(_mode == UI_MODE_CHOOSE_LETTER ? UI_MODE_CHOOSE_POSITION : UI_MODE_CHOOSE_MUTATION);
    return true;
}

void UI::SetTopLeftMenuCovered(bool covered) {
    // Only a change moves it: a popup that never covered it leaves it to the modes.
    if (covered == _topLeftCovered) return;
    _topLeftCovered = covered;
    // Uncovering does not force the menu into view: on the main menu it stays hidden, as SetUIMode
    // left it.
    if (_topLeftMenu) UIHelper::ShowHide(_topLeftMenu, _mode != UI_MODE_MAIN_MENU && !covered);
}

// The box follows the resting place given to the menu in Install, so the two must change together.
// It is empty when neither button is visible.
engine::Rect UI::TopLeftMenuBox() const {
    if (!_topLeftMenu) return {};
    const float H = Height();
    // Where it rests, whatever its slide: the top bar's row at the left edge.
    engine::Rect box;
    for (const kvUILayoutableMenuItemSprite* button : {_topLeftMenuButton, _topLeftBack})
        if (button && button->isVisible()) box = {0, H - 13, button->getContentSize().width, 13};
    return box;
}

// Means something different on each screen: the quit popup on the main menu, the pause popup in a
// level, and a return to the main menu from the level selection.
void UI::MenuTapped() {
    Play(SOUND_BTN_BACK);
    if (_mode == UI_MODE_MAIN_MENU) {
        if (kvUI* ui = kvUI::Get()) ui->ShowQuitPopup();
        return;
    }
    if (InGame(_mode)) {
        _ShowPopup(true);
    } else if (_mode == UI_MODE_LEVEL_SELECTION) {
        SetUIMode(UI_MODE_MAIN_MENU);
    }
}

void UI::_CreateMutationButton(kvUILayoutableMenu* menu, Mutation mutation) {
    kvUILayoutableMenuItemSprite* item =
        kvUI::Get()->CreateButton(menu, "btn", [this, mutation] { _MutationTapped(mutation); });
    if (!item) return;
    AddBlink(item, "btn_blink.png");
    // The name is how other code finds the button after a rebuild; PlayAids looks up "mut_" and
    // the short id to make a hinted kind blink.
    item->setName("mut_" + MutationShortId(mutation));
    engine::Node* inner = engine::Node::create();
    inner->setName("inner");
    item->addChild(inner, 1);
    const std::string id = MutationShortId(mutation);
    // The picture starts further left for an insertion (81) and an inversion (86) than for the
    // other two (90).
    const engine::Vec2 at{mutation == Mutation::INS ? 81.0f : (mutation == Mutation::INV ? 86.0f : 90.0f), 1};
    if (engine::Sprite* anim = kvNodeUtils::CreateSpriteWithAnim(id, 0, 0.15f, true, false)) {
        anim->setName("anim");
        anim->setAnchorPoint({0, 0});
        anim->setPosition(at);
        inner->addChild(anim);
    }
    // The still picture for an insertion is its second frame, a name ending in "_002.png"; the
    // others use the first. Both the still and the animated picture are built, and
    // RefreshMutationAnimation shows one of them.
    const int frame = mutation == Mutation::INS ? 2 : 1;
    if (engine::Sprite* still =
            engine::Sprite::createWithSpriteFrameName(id + "_00" + std::to_string(frame) + ".png")) {
        still->setName("no_anim");
        still->setAnchorPoint({0, 0});
        still->setPosition(at);
        inner->addChild(still);
    }
    if (kvUILayoutableLabel* label = _Label(Text(MutationLocId(mutation)))) {
        label->setName("label");
        label->setPosition(MUTATION_TEXT_X, MUTATION_NAME_Y);
        inner->addChild(label);
    }
    engine::Node* available = _CreateAvailableNode(mutation);
    available->setPosition(MUTATION_TEXT_X, MUTATION_COUNT_Y);
    inner->addChild(available);
    // The Animations setting may change while the button shows: looked at again every second.
    RefreshMutationAnimation(inner);
    // The timer belongs to `inner`, the same node whose pointer it captures, and not to this
    // object, because the button is discarded at the next change of mode.
    inner->schedule([inner](float) { RefreshMutationAnimation(inner); }, 1.0f, "anim_checker");
    item->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 112, -1.0f / 16}, inner);
}

void UI::RefreshMutationAnimation(engine::Node* inner) {
    if (!inner) return;
    // Without save data the animation plays.
    const bool still = SaveData::Main && SaveData::Main->Animations == SaveData::ANIMATIONS_NONE;
    if (engine::Node* anim = inner->getChildByName("anim")) anim->setVisible(!still);
    if (engine::Node* frame = inner->getChildByName("no_anim")) frame->setVisible(still);
}

engine::Node* UI::_CreateAvailableNode(Mutation mutation) {
    engine::Node* node = engine::Node::create();
    node->setName("available");
    GMGame* game = GMGame::Get();
    const int32_t allowed = game ? game->GetAvailable(mutation) : 0;
    const int32_t remaining = game ? game->GetRemaining(mutation) : 0;
    kvUILayoutableLabel* text = _Label(WithColon(Text("available")));
    if (!text) return node;
    text->setName("text");
    node->addChild(text);
    // Two left out of three reads "2/3" and none left reads "0/3", while a kind the level does not
    // offer reads plain "0". The colour below depends on what remains, so "0/3" and "0" look
    // equally spent.
    std::string count = allowed == 0 ? "0" : std::to_string(remaining) + "/" + std::to_string(allowed);
    if (kvUILayoutableLabel* value = _Label(count)) {
        value->setName("count");
        value->setColor(remaining != 0 ? engine::Color3B::WHITE : NONE_LEFT);
        value->setPosition(text->getContentSize().width + AVAILABLE_GAP, 0);
        node->addChild(value);
    }
    return node;
}

void UI::_CreateACTGButton(kvUILayoutableMenu* menu, ACTG letter) {
    kvUILayoutableMenuItemSprite* item =
        _CreateRoundButton(menu, "", [this, letter] { _ACTGTapped(letter); });
    if (!item) return;
    item->setName("actg_" + ACTGToChar(letter));
    engine::Node* inner = engine::Node::create();
    inner->setName("inner");
    item->addChild(inner, 1);
    if (kvUILayoutableLabel* label = kvUILayoutableLabel::create(ACTGToChar(letter))) {
        label->setName("letter");
        label->setAnchorPoint({0, 0});
        label->setColor(DNANode::Color(letter, false));
        label->setPosition(6, 5);
        // A one-pixel rim in the background blue sets the letter off the button's face.
        UIHelper::Outline(label, BACKGROUND);
        inner->addChild(label);
    }
    item->SetMode(kvMenuItemSprite::MODE_MOVE, {1.0f / 15, -1.0f / 15}, inner);
}

int32_t UI::MaxPosition(Mutation mutation, int32_t length) {
    // A negative length becomes 0 before the conversion; as a size_t, -1 would turn into an
    // enormous strand.
    return levels::MaxPosition(mutation, static_cast<size_t>(std::max(length, 0)));
}

// Tries the four letters through the same rules that check a real move and leaves out those
// refused because of the letter itself. Other faults do not remove a letter, since they are not
// about this choice.
std::vector<ACTG> UI::OfferedLetters(Mutation mutation, const DNA& strand, int32_t position) {
    // Every kind has one move left here: only the letter rule decides what is offered.
    const levels::Budget any = levels::Budget::Of(1, 1, 1, 1);
    // A position outside the strand cannot be judged, so the four letters are offered. The test
    // also has to come first because the move below takes an unsigned position, with a negative
    // one raised to 0.
    const bool placed = position >= 0 && position <= levels::MaxPosition(mutation, strand.size());
    std::vector<ACTG> letters;
    for (ACTG letter : ALL_LETTERS) {
        const levels::Move move{mutation, static_cast<uint32_t>(std::max(position, 0)), letter};
        if (!placed || levels::CheckMove(strand, move, any) != levels::MoveFault::LETTER)
            letters.push_back(letter);
    }
    return letters;
}

// Starts a move, or explains why it cannot start. The mode is tested because a tap can still
// arrive from a button that belongs to an earlier step.
void UI::_MutationTapped(Mutation mutation) {
    if (_mode != UI_MODE_CHOOSE_MUTATION) return;
    GMGame* game = GMGame::Get();
    if (!game || !game->GetPlayerDNA()) return;
    if (game->GetRemaining(mutation) <= 0) {
        // Says in words what is missing, just under the column of choices: none of them hidden.
        const std::string id = std::string(game->GetAvailable(mutation) > 0 ? "none_left_" : "none_here_") +
                               MutationShortId(mutation);
        // A negative y asks `_ShowTooltip` for its default place in the middle, used when the
        // banner or the buttons are missing.
        float y = -1;
        // Never put on screen: this sprite only tells the banner's height, as the tooltip is
        // placed by its bottom edge.
        const engine::Sprite* banner = engine::Sprite::createWithSpriteFrameName("tooltip.png");
        float lowest = Height();
        for (engine::Node* button : _chooseMutationMenu->getChildren())
            lowest = std::min(lowest, button->getPositionY());
        if (banner && !_chooseMutationMenu->getChildren().empty())
            y = _chooseMutationMenu->getPositionY() + lowest - TOOLTIP_GAP - banner->getContentSize().height;
        _ShowTooltip(Text(id), y);
        Play(SOUND_UI_ERROR);
        return;
    }
    // The count allows the move but the strand has no place for it, for example when it is too
    // short.
    if (levels::MaxPosition(mutation, game->GetPlayerDNA()->GetDNA().size()) < 0) {
        Play(SOUND_UI_ERROR);
        return;
    }
    // Set before the mode changes, because the position step computes its range from it.
    _mutation = mutation;
    SetUIMode(UI_MODE_CHOOSE_POSITION);
    Play(SOUND_BTN_ADVANCE);
}

// Confirms the position. A deletion or an inversion needs no letter and is played at once, with T
// merely filling the parameter; the other kinds go on to the letter step. The move is made before
// the mode is set so that the rebuilt buttons show the reduced count.
void UI::_ValidLineTapped() {
    if (_mode != UI_MODE_CHOOSE_POSITION) return;
    Play(SOUND_BTN_ADVANCE);
    _letters.clear();
    if (_mutation == Mutation::DEL || _mutation == Mutation::INV) {
        _Mutate(ACTG::T);
        SetUIMode(UI_MODE_CHOOSE_MUTATION);
        return;
    }
    GMGame* game = GMGame::Get();
    // A named local, so that the reference below has something to bind to when there is no strand.
    const DNA empty;
    const DNA& strand = game && game->GetPlayerDNA() ? game->GetPlayerDNA()->GetDNA() : empty;
    // The letters depend on the strand and the place, and must be ready before SetUIMode makes
    // their buttons.
    _letters = OfferedLetters(_mutation, strand, _position);
    SetUIMode(UI_MODE_CHOOSE_LETTER);
}

void UI::_ACTGTapped(ACTG letter) {
    if (_mode != UI_MODE_CHOOSE_LETTER) return;
    GMGame* game = GMGame::Get();
    // While the tutorial runs, another letter is refused with a message and the step stays open.
    // No move is spent.
    if (game && game->GetTutorial().IsRunning() && letter != game->GetTutorial().GetACTGToUse()) {
        _ShowTooltip(Text("tuto_wrong_actg"));
        Play(SOUND_UI_ERROR);
        return;
    }
    Play(SOUND_BTN_ADVANCE);
    _Mutate(letter);
    SetUIMode(UI_MODE_CHOOSE_MUTATION);
}

void UI::_Mutate(ACTG letter) {
    GMGame* game = GMGame::Get();
    // A negative position would become a huge number in the unsigned field of the move, so it
    // stops here.
    if (!game || !game->GetPlayerDNA() || _position < 0) return;
    // A reference to the live strand: the check has to see it as it is before ApplyMove runs.
    DNA& strand = game->GetPlayerDNA()->GetDNA();
    const levels::Move move{_mutation, static_cast<uint32_t>(_position), letter};
    // The same rules as the server's check of a daily solution: a move the screens let through
    // but the rules refuse is not played.
    const levels::Budget remaining =
        levels::Budget::Of(game->GetRemaining(Mutation::INS), game->GetRemaining(Mutation::DEL),
                           game->GetRemaining(Mutation::SUB), game->GetRemaining(Mutation::INV));
    if (levels::CheckMove(strand, move, remaining) != levels::MoveFault::NONE) {
        engine::log("UI: refused the move %s", levels::FormatMove(move).c_str());
        Play(SOUND_UI_ERROR);
        return;
    }
    game->ApplyMove(move.kind, move.pos, move.letter);
    // The letters the move brings in open out where they land (a deletion brings none).
    const int arriving = _mutation == Mutation::INV ? 2 : _mutation == Mutation::DEL ? 0 : 1;
    // Comes after the move, since the count refers to letters in the strand as it is now.
    game->GetPlayerDNA()->MarkArrival(_position, arriving);
}

void UI::_UpTapped() {
    Play(SOUND_BTN_ADVANCE);
    // Wraps around: with a last position of 5, up from 0 goes to 5, and down from 5 goes to 0 in
    // the method below.
    _position = _position == 0 ? _maxPosition : _position - 1;
    _RefreshDNASel();
}

void UI::_DownTapped() {
    Play(SOUND_BTN_ADVANCE);
    _position = _position >= _maxPosition ? 0 : _position + 1;
    _RefreshDNASel();
}

void UI::_CancelTapped() {
    BackInGameTapped();
}

// Brings the cursor, the confirm button and the texts in line with `_position`; code that changes
// the position during the step calls this afterwards. It also sets the blinks anew, so a blink
// started from elsewhere on these buttons is lost.
void UI::_RefreshDNASel() {
    GMGame* game = GMGame::Get();
    if (game && game->GetPlayerDNA())
        game->GetPlayerDNA()->SetSelection(static_cast<uint32_t>(_position), _mutation);
    const bool tutoRunning = game && game->GetTutorial().IsRunning();
    // When the tutorial rejects this position, the confirm button disappears and the arrows blink
    // instead, leading the player to move on.
    const bool valid = !game || game->GetTutorial().ShowValidButton(_position);
    if (_validButton) {
        _validButton->setVisible(valid);
        _BlinkButton(_validButton, tutoRunning);
    }
    for (const char* name : {"up", "down"})
        if (_positionMenu) _BlinkButton(_positionMenu->getChildByName(name), !valid);
    _SetTutoText();
    _RefreshInstructions();
}

// Lets the player drag the cursor along the strand. The keyboard is updated first and may itself
// change the mode, which is why the mode is tested after it.
void UI::Update(float dt) {
    if (_keyboard) _keyboard->Update(dt);
    if (_mode != UI_MODE_CHOOSE_POSITION) return;
    PixelRenderer* canvas = PixelRenderer::Get();
    GMGame* game = GMGame::Get();
    if (!canvas || !canvas->IsTouching() || !game || !game->GetPlayerDNA()) return;
    DNANode* strand = game->GetPlayerDNA();
    const engine::Vec2 touch = canvas->GetTouch().GetLastPosition();
    const engine::Vec2 node = strand->getPosition();
    // The touch may be as far out as the strand's half width on the left, and 18 more on the
    // right, where the arrow is.
    if (touch.x < node.x - DNANode::MAX_HWIDTH || touch.x > node.x + DNANode::MAX_HWIDTH + 18) return;
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i <= _maxPosition; ++i) {
        const float offset = _mutation == Mutation::INV ? 3.0f : 0.0f;
        // Measured from a point 3 above the arrow, or level with it for an inversion. With the
        // arrow at height 50, a touch at 49 is |50 - 49 + 3| = 4 away and counts; one at 47 is 6
        // away and does not. Of two equally near places the lower index wins.
        const float d = std::fabs(node.y + static_cast<float>(strand->GetArrowY(i)) - offset - touch.y + 3);
        if (d <= 5 && (best < 0 || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    // Refreshing only on a change keeps a resting finger from restarting the blinks each frame.
    if (best >= 0 && best != _position) {
        _position = best;
        _RefreshDNASel();
    }
}

std::string UI::WithColon(const std::string& label) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->WithColon(label) : label + ":";
}

std::string UI::FormatChrono(float seconds) {
    // The fraction is dropped and negative time counts as 0: 75.9 seconds gives "1:15". Minutes
    // are not split into hours, so 3600 seconds gives "60:00".
    const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", whole / 60, whole % 60);
    return text;
}

void UI::_UpdateChronoTime(float seconds) {
    if (!_chronoLabel) return;
    // Called every frame: the label is laid out again only when the shown second changes.
    const std::string text = FormatChrono(seconds);
    if (_chronoLabel->getString() != text) _chronoLabel->setString(text);
}

// Builds a separate clock with a fixed time, laid out like the running one: no width, the icon to
// the left of the origin. It does not follow `_UpdateChronoTime`.
kvUILayoutableNode* UI::CreateChronoNode(float seconds) {
    kvUILayoutableNode* node = kvUILayoutableNode::create("chrono");
    if (!node) return nullptr;
    node->setContentSize({0, 9});
    AddIcon(node, "chrono.png", {-11, 0});
    if (kvUILayoutableLabel* label = _Label(FormatChrono(seconds))) {
        label->setName("text");
        node->addChild(label);
    }
    return node;
}

void UI::_Event(const std::string& action) {
    if (kvAnalytics* analytics = kvAnalytics::Get())
        analytics->AddEvent(kvAnalytics::EventUI, kvAnalytics::ParamAction, action);
}

// Shows one message at a time, replacing the previous one, and returns it or null if it could not
// be made. `y` is the banner's bottom edge, and a negative value means near the middle of the
// canvas. An empty text leaves a bare banner for the caller to fill.
engine::Node* UI::_ShowTooltip(const std::string& text, float y) {
    _RemoveTooltip();
    PixelRenderer* canvas = PixelRenderer::Get();
    engine::Sprite* tooltip = engine::Sprite::createWithSpriteFrameName("tooltip.png");
    if (!canvas || !tooltip) return nullptr;
    tooltip->setName("tooltip");
    canvas->addChild(tooltip, 30);
    const engine::Size size = tooltip->getContentSize();
    tooltip->setPosition(std::floor((Width() - size.width) / 2), y < 0 ? std::floor(Height() / 2 - 5) : y);
    if (!text.empty()) {
        if (kvUILayoutableLabel* label = _Label(text)) {
            label->setName("text");
            label->setPosition(std::floor((size.width - label->getContentSize().width) / 2), 1);
            tooltip->addChild(label);
        }
    }
    tooltip->runAction(
        engine::Sequence::create({engine::DelayTime::create(TOOLTIP_TIME), engine::RemoveSelf::create()}));
    // The pointer is kept after the banner has removed itself, so code that needs to know whether
    // it still shows has to test its parent, as GetTooltip does.
    _tooltip = tooltip;
    return tooltip;
}

engine::Node* UI::GetTooltip() const {
    // Gone by itself once its time is up.
    return _tooltip && _tooltip->getParent() ? _tooltip.get() : nullptr;
}

void UI::_RemoveTooltip() {
    if (_tooltip && _tooltip->getParent()) _tooltip->removeFromParent();
    _tooltip = nullptr;
}

// Starts or stops the overlay's blink. A null button, or one built without an overlay, is ignored,
// so callers can pass the result of a lookup directly.
void UI::_BlinkButton(engine::Node* button, bool blink) {
    if (!button) return;
    engine::Node* normal = nullptr;
    if (auto* item = dynamic_cast<kvMenuItemSprite*>(button)) normal = item->getNormalImage();
    engine::Node* sprite = normal ? normal->getChildByName("blink") : nullptr;
    if (!sprite) return;
    // Without this, a second start would run two blinks on the same sprite, and a stop would leave
    // the old one running.
    sprite->stopAllActions();
    sprite->setVisible(blink);
    if (blink) sprite->runAction(kvNodeUtils::CreateBlinkAction(BACK_IN, 0, 0, 0.6f, 0.2f, 0, 255, -1));
}

void UI::FocusPosition(int32_t position) {
    if (_mode != UI_MODE_CHOOSE_POSITION) return;
    // A place beyond the range moves to the nearest end. The range is the one SetUIMode computed
    // on entering this step, hence the mode test above.
    _position = std::clamp(position, 0, std::max(_maxPosition, 0));
    _RefreshDNASel();
}
