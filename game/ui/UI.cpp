#include "game/ui/UI.h"

#include "game/canvas/PixelRenderer.h"
#include "game/dna/DNANode.h"
#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"
#include "game/sounds/Sounds.h"
#include "game/ui/UIHelper.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutableNode.h"
#include "kvlib/ui/kvUILayoutableSprite.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

#include <cmath>
#include <cstdio>

UI* UI::_instance = nullptr;

namespace {
constexpr Mutation ALL_MUTATIONS[] = {Mutation::INS, Mutation::DEL, Mutation::SUB, Mutation::INV};
constexpr ACTG ALL_LETTERS[] = {ACTG::T, ACTG::C, ACTG::A, ACTG::G};

std::string Text(const std::string& id) {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText(id) : id;
}

void Play(SoundType sound) {
    if (Sounds* sounds = Sounds::Get()) sounds->Play(sound);
}

float Width() { return static_cast<float>(PixelRenderer::CANVAS_WIDTH); }
float Height() { return static_cast<float>(PixelRenderer::CANVAS_HEIGHT); }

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
} // namespace

UI::UI() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

UI::~UI() {
    if (_instance == this) _instance = nullptr;
}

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
    return item;
}

kvUILayoutableMenuItemSprite* UI::_CreateRoundButton(kvUILayoutableMenu* menu, const std::string& icon,
                                                     std::function<void()> action) {
    kvUILayoutableMenuItemSprite* item = kvUI::Get()->CreateButton(menu, "btn_small", std::move(action));
    AddIcon(item, icon, {1, 1});
    return item;
}

kvUILayoutableMenuItemSprite* UI::_CreateRectangleButton(kvUILayoutableMenu* menu, const std::string& text,
                                                         std::function<void()> action) {
    kvUILayoutableMenuItemSprite* item = kvUI::Get()->CreateButton(menu, "btn", std::move(action));
    if (item) {
        if (kvUILayoutableLabel* label = _Label(text)) {
            label->setName("label");
            label->setPosition(7, 5);
            item->addChild(label, 1);
        }
    }
    return item;
}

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
        canvas->Layout(title, 150, H - 40, 48, H - 40, 0);
    }
    _mainButtons = ui->CreateMenu(main, "menu_btn");
    _CreateSquareButton(_mainButtons, "stats.png", [] { Play(SOUND_BTN_ADVANCE); });
    _CreateSquareButton(_mainButtons, "settings.png", [] { Play(SOUND_BTN_ADVANCE); });
    _mainButtons->AlignHorizontally(1);
    canvas->Layout(_mainButtons, W - 21, -20, W - 21, 1, 0);

    _playMenu = ui->CreateMenu(main, "play_btn");
    if (kvUILayoutableMenuItemSprite* play = ui->CreateButton(_playMenu, "play_btn", [this] { PlayTapped(); })) {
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
    }
    canvas->Layout(_playMenu, W - 3, H - 76, W / 2 + 2, H - 76, 0);

    _mainMenuGroup = {title, _menuHelix, _mainButtons, _playMenu};
    std::erase(_mainMenuGroup, nullptr);

    _chooseMutationMenu = ui->CreateMenu(main, "choose mutation");
    _chooseMutationMenu->setLocalZOrder(11);

    _cancelMenu = ui->CreateMenu(main, "back");
    _CreateSquareButton(_cancelMenu, "back.png", [this] { _CancelTapped(); });
    canvas->Layout(_cancelMenu, -10, H - 39, 0, H - 39, 0);

    _topLeftMenu = ui->CreateMenu(main, "menu");
    _topLeftMenuButton = _CreateSquareButton(_topLeftMenu, "menu.png", [this] { MenuTapped(); });
    _topLeftBack = _CreateSquareButton(_topLeftMenu, "back.png", [this] { MenuTapped(); });
    canvas->Layout(_topLeftMenu, -10, H - 13, 0, H - 13, 0);

    _letterMenu = ui->CreateMenu(main, "sel actg");

    _positionMenu = ui->CreateMenu(main, "sel line");
    struct Spec {
        const char* icon;
        const char* name;
        float y;
        std::function<void()> action;
    };
    for (const Spec& spec : {Spec{"icon_valid.png", "valid", 110, [this] { _ValidLineTapped(); }},
                             Spec{"icon_up.png", "up", 57, [this] { _UpTapped(); }},
                             Spec{"icon_down.png", "down", 28, [this] { _DownTapped(); }}}) {
        if (kvUILayoutableMenuItemSprite* item = _CreateRoundButton(_positionMenu, spec.icon, spec.action)) {
            item->setName(spec.name);
            item->setPosition(0, spec.y);
        }
    }
    _positionMenu->setPosition(58, 0);

    _chrono = kvUILayoutableNode::create("chrono");
    canvas->addChild(_chrono, 0);
    _chrono->setContentSize({0, 9});
    AddIcon(_chrono, "chrono.png", {-11, 0});
    _chronoLabel = _Label("0:00");
    if (_chronoLabel) {
        _chronoLabel->setName("text");
        _chrono->addChild(_chronoLabel);
    }
    canvas->Layout(_chrono, W - 41, H, W - 41, H - 10, 0);
    _inGameGroup = {_chrono};

    _instruction = _Label(Text("select_mut"));
    if (_instruction) {
        _instruction->setName("instruction");
        canvas->addChild(_instruction, 0);
        const float x = std::floor((W - _instruction->getContentSize().width) / 2);
        canvas->Layout(_instruction, x, H, x, H - 20, 0);
        _inGameGroup.push_back(_instruction);
    }

    for (kvUILayoutable* element : _mainMenuGroup) UIHelper::HideNode(element, true);
    for (kvUILayoutable* element : _inGameGroup) UIHelper::HideNode(element, true);
    for (kvUILayoutableMenu* menu : {_cancelMenu, _topLeftMenu}) UIHelper::HideNode(menu, true);
    for (kvUILayoutableMenu* menu : {_chooseMutationMenu, _letterMenu, _positionMenu}) menu->setVisible(false);
}

void UI::SetUIMode(UIMode mode) {
    _mode = mode;
    if (!_chooseMutationMenu) return;
    _chooseMutationMenu->removeAllChildren();
    _letterMenu->removeAllChildren();
    const float H = Height();
    GMGame* game = GMGame::Get();

    const bool stepping = mode == UI_MODE_CHOOSE_POSITION || mode == UI_MODE_CHOOSE_LETTER;
    if (stepping) {
        UIHelper::ShowNode(_cancelMenu, false);
    } else {
        UIHelper::HideNode(_cancelMenu, false, UIHelper::OFFSCREEN, BACKINGAME_LEAVE_TIME);
    }
    UIHelper::ShowHide(_topLeftMenu, mode != UI_MODE_MAIN_MENU);
    if (_topLeftBack) _topLeftBack->setVisible(mode < UI_MODE_CHOOSE_MUTATION);
    if (_topLeftMenuButton) _topLeftMenuButton->setVisible(mode >= UI_MODE_CHOOSE_MUTATION);

    if (mode == UI_MODE_CHOOSE_MUTATION) {
        for (Mutation mutation : ALL_MUTATIONS) _CreateMutationButton(_chooseMutationMenu, mutation);
        _chooseMutationMenu->AlignVertically(1, kvUIPosition::TOP, kvUIPosition::BOTTOM);
        _chooseMutationMenu->setPosition(8, H - 32);
    }
    _chooseMutationMenu->setVisible(mode == UI_MODE_CHOOSE_MUTATION);
    _letterMenu->setVisible(mode == UI_MODE_CHOOSE_LETTER);
    _positionMenu->setVisible(mode == UI_MODE_CHOOSE_POSITION);

    if (mode == UI_MODE_CHOOSE_LETTER) {
        for (ACTG letter : _letters) _CreateACTGButton(_letterMenu, letter);
        _letterMenu->AlignHorizontally(8);
        _letterMenu->setPosition(static_cast<float>(_letters.size()) + 55, H - 72);
    } else if (mode == UI_MODE_CHOOSE_POSITION) {
        const int32_t length = game && game->GetPlayerDNA() ? static_cast<int32_t>(game->GetPlayerDNA()->GetDNA().size()) : 0;
        _maxPosition = MaxPosition(_mutation, length);
        _position = 0;
        _RefreshDNASel();
    } else if (game && game->GetPlayerDNA()) {
        game->GetPlayerDNA()->SetSelection(static_cast<uint32_t>(-1), Mutation::DEL);
    }

    if (mode == UI_MODE_MAIN_MENU) {
        UIHelper::ShowNodes(_mainMenuGroup, false);
    } else {
        UIHelper::HideNodes(_mainMenuGroup, false);
    }
    UIHelper::ShowHide(_inGameGroup, InGame(mode));
    if (mode != UI_MODE_WON && mode != UI_MODE_GAME_OVER) CloseEndPanel();
    _topLeftMenu->setVisible(true);
}

void UI::NewLevel() { _UpdateChronoTime(0); }

void UI::PlayTapped() {
    Play(SOUND_BTN_ADVANCE);
    if (GMGame* game = GMGame::Get()) game->Play(0, 0);
}

bool UI::BackInGameTapped() {
    if (_mode != UI_MODE_CHOOSE_POSITION && _mode != UI_MODE_CHOOSE_LETTER) return false;
    Play(SOUND_BTN_BACK);
    SetUIMode(_mode == UI_MODE_CHOOSE_LETTER ? UI_MODE_CHOOSE_POSITION : UI_MODE_CHOOSE_MUTATION);
    return true;
}

void UI::MenuTapped() {
    Play(SOUND_BTN_BACK);
    if (_mode == UI_MODE_MAIN_MENU) {
        if (kvUI* ui = kvUI::Get()) ui->ShowQuitPopup();
        return;
    }
    // Without the pause popup yet, leaving a level goes straight back to the menu.
    if (GMGame* game = GMGame::Get()) game->UnloadLevel();
    SetUIMode(UI_MODE_MAIN_MENU);
}

void UI::_CreateMutationButton(kvUILayoutableMenu* menu, Mutation mutation) {
    kvUILayoutableMenuItemSprite* item =
        kvUI::Get()->CreateButton(menu, "btn", [this, mutation] { _MutationTapped(mutation); });
    if (!item) return;
    item->setName("mut_" + MutationShortId(mutation));
    engine::Node* inner = engine::Node::create();
    inner->setName("inner");
    item->addChild(inner, 1);
    const int frame = mutation == Mutation::INS ? 2 : 1;
    const float x = mutation == Mutation::INS ? 81.0f : (mutation == Mutation::INV ? 86.0f : 90.0f);
    AddIcon(inner, MutationShortId(mutation) + "_00" + std::to_string(frame) + ".png", {x, 1});
    if (kvUILayoutableLabel* label = _Label(Text(MutationLocId(mutation)))) {
        label->setName("label");
        label->setPosition(7, 8);
        inner->addChild(label);
    }
    GMGame* game = GMGame::Get();
    const int32_t allowed = game ? game->GetAvailable(mutation) : 0;
    const int32_t remaining = game ? game->GetRemaining(mutation) : 0;
    if (kvUILayoutableLabel* available = _Label(Text("available") + ":")) {
        available->setName("available");
        available->setPosition(7, 1);
        inner->addChild(available);
        std::string count = allowed == 0 ? "0" : std::to_string(remaining) + "/" + std::to_string(allowed);
        if (kvUILayoutableLabel* value = _Label(count)) {
            value->setName("count");
            value->setColor(remaining != 0 ? engine::Color3B::WHITE : engine::Color3B{255, 110, 89});
            value->setPosition(9 + available->getContentSize().width, 1);
            inner->addChild(value);
        }
    }
}

void UI::_CreateACTGButton(kvUILayoutableMenu* menu, ACTG letter) {
    kvUILayoutableMenuItemSprite* item = _CreateRoundButton(menu, "", [this, letter] { _ACTGTapped(letter); });
    if (!item) return;
    item->setName("actg_" + ACTGToChar(letter));
    if (kvUILayoutableLabel* label = kvUILayoutableLabel::create(ACTGToChar(letter))) {
        label->setName("inner");
        label->setAnchorPoint({0, 0});
        label->setColor(DNANode::Color(letter, false));
        label->setPosition(6, 5);
        item->addChild(label, 1);
    }
}

int32_t UI::MaxPosition(Mutation mutation, int32_t length) {
    if (mutation == Mutation::INS) return length;
    if (mutation == Mutation::INV) return length - 2;
    return length - 1;
}

std::vector<ACTG> UI::OfferedLetters(Mutation mutation, const DNA& strand, int32_t position) {
    std::vector<ACTG> letters;
    for (ACTG letter : ALL_LETTERS) {
        const bool same = mutation == Mutation::SUB && position >= 0 &&
                          static_cast<size_t>(position) < strand.size() && strand[static_cast<size_t>(position)] == letter;
        if (!same) letters.push_back(letter);
    }
    return letters;
}

void UI::_MutationTapped(Mutation mutation) {
    if (_mode != UI_MODE_CHOOSE_MUTATION) return;
    GMGame* game = GMGame::Get();
    if (!game || !game->GetPlayerDNA()) return;
    if (game->GetRemaining(mutation) <= 0) {
        Play(SOUND_UI_ERROR);
        return;
    }
    const size_t length = game->GetPlayerDNA()->GetDNA().size();
    const bool tooShort = ((mutation == Mutation::DEL || mutation == Mutation::SUB) && length == 0) ||
                          (mutation == Mutation::INV && length < 2);
    if (tooShort) {
        Play(SOUND_UI_ERROR);
        return;
    }
    _mutation = mutation;
    SetUIMode(UI_MODE_CHOOSE_POSITION);
    Play(SOUND_BTN_ADVANCE);
}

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
    const DNA empty;
    const DNA& strand = game && game->GetPlayerDNA() ? game->GetPlayerDNA()->GetDNA() : empty;
    _letters = OfferedLetters(_mutation, strand, _position);
    SetUIMode(UI_MODE_CHOOSE_LETTER);
}

void UI::_ACTGTapped(ACTG letter) {
    if (_mode != UI_MODE_CHOOSE_LETTER) return;
    Play(SOUND_BTN_ADVANCE);
    _Mutate(letter);
    SetUIMode(UI_MODE_CHOOSE_MUTATION);
}

void UI::_Mutate(ACTG letter) {
    GMGame* game = GMGame::Get();
    if (!game || !game->GetPlayerDNA()) return;
    Mutate(game->GetPlayerDNA()->GetDNA(), _mutation, static_cast<uint32_t>(_position), letter);
    game->AddUsed(_mutation);
}

void UI::_UpTapped() {
    Play(SOUND_BTN_ADVANCE);
    _position = _position == 0 ? _maxPosition : _position - 1;
    _RefreshDNASel();
}

void UI::_DownTapped() {
    Play(SOUND_BTN_ADVANCE);
    _position = _position >= _maxPosition ? 0 : _position + 1;
    _RefreshDNASel();
}

void UI::_CancelTapped() { BackInGameTapped(); }

void UI::_RefreshDNASel() {
    GMGame* game = GMGame::Get();
    if (game && game->GetPlayerDNA()) game->GetPlayerDNA()->SetSelection(static_cast<uint32_t>(_position), _mutation);
}

void UI::Update(float) {
    if (_mode != UI_MODE_CHOOSE_POSITION) return;
    PixelRenderer* canvas = PixelRenderer::Get();
    GMGame* game = GMGame::Get();
    if (!canvas || !canvas->IsTouching() || !game || !game->GetPlayerDNA()) return;
    DNANode* strand = game->GetPlayerDNA();
    const engine::Vec2 touch = canvas->GetTouch().GetLastPosition();
    const engine::Vec2 node = strand->getPosition();
    if (touch.x < node.x - DNANode::MAX_HWIDTH || touch.x > node.x + DNANode::MAX_HWIDTH + 18) return;
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i <= _maxPosition; ++i) {
        const float offset = _mutation == Mutation::INV ? 3.0f : 0.0f;
        const float d = std::fabs(node.y + static_cast<float>(strand->GetArrowY(i)) - offset - touch.y + 3);
        if (d <= 5 && (best < 0 || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    if (best >= 0 && best != _position) {
        _position = best;
        _RefreshDNASel();
    }
}

std::string UI::FormatChrono(float seconds) {
    const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", whole / 60, whole % 60);
    return text;
}

void UI::_UpdateChronoTime(float seconds) {
    if (_chronoLabel) _chronoLabel->setString(FormatChrono(seconds));
}

void UI::OpenEndPanel(bool won) {
    CloseEndPanel();
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!canvas) return;
    _endPanel = kvUILayoutableNode::create("eol_add_node");
    canvas->addChild(_endPanel.get(), 20);
    const float W = Width();
    float y = Height() - 80;
    if (kvUILayoutableLabel* title = _Label(Text(won ? "congratulations" : "nomoremuts"))) {
        title->setName("title");
        title->setColor(engine::Color3B::WHITE);
        title->setPosition(std::floor((W - title->getContentSize().width) / 2), y);
        _endPanel->addChild(title);
    }
    kvUILayoutableMenu* menu = kvUI::Get()->CreateMenu(_endPanel.get(), "ui_menu");
    kvUILayoutableMenuItemSprite* first = nullptr;
    if (won) {
        first = _CreateRectangleButton(menu, Text("next"), [] {
            Play(SOUND_BTN_ADVANCE);
            if (GMGame* game = GMGame::Get()) game->NextLevel();
        });
        if (first) first->setName("next");
    } else {
        first = _CreateRectangleButton(menu, Text("retry"), [] {
            Play(SOUND_BTN_ADVANCE);
            if (GMGame* game = GMGame::Get()) game->RetryLevel(false);
        });
        if (first) first->setName("retry");
    }
    kvUILayoutableMenuItemSprite* back = _CreateRectangleButton(menu, Text("backtomenu"), [this] {
        Play(SOUND_BTN_ADVANCE);
        if (GMGame* game = GMGame::Get()) game->UnloadLevel();
        SetUIMode(UI_MODE_LEVEL_SELECTION);
    });
    if (back) back->setName("backtomenu");
    menu->AlignVertically(3, kvUIPosition::TOP, kvUIPosition::BOTTOM);
    menu->setPosition(8, y - 40);
}

void UI::CloseEndPanel() {
    if (!_endPanel) return;
    _endPanel->removeFromParent();
    _endPanel.reset();
}
