/*
 * Shows a full-canvas ad for another game and holds the input until the ad is closed. Open builds
 * the panel, adds it to the canvas and records it in _open; update then runs the tap delay and the
 * optional automatic close. The close button, the back key and the timer all end in _closeTapped,
 * which only reports: the panel leaves the screen when CloseOpen is called. The button layer and
 * the back interceptor are taken in _AddCloseButton and given back by _ReleaseLayer, which both
 * CloseOpen and the destructor call.
 */
#include "game/ads/HouseAdPanel.h"

#include "game/canvas/PixelRenderer.h"
#include "game/progress/SaveData.h"
#include "game/sounds/Sounds.h"

#include "kvlib/core/kvMoreGames.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include "engine/core/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/MenuItem.h"

#include <cmath>

HouseAdPanel* HouseAdPanel::_open = nullptr;

namespace {
constexpr float SQUARE_BUTTON_SIZE = 13;
constexpr float ICON_SIZE = 14;
constexpr float ICON_Y = 96;
constexpr float NAME_Y = 78;
constexpr float FRAME_MARGIN = 8;
constexpr float FRAME_BOTTOM = 60;
// The band above the frame holds the "advertisement" label and the close button.
constexpr float FRAME_TOP = 20;
constexpr float SOUND_ICON_MARGIN = 3;
constexpr engine::Color3B NAME_COLOR{255, 255, 255};

// The promoted game: the one asked for when the list holds it, else any of the list.
const kvMoreGame* PickGame(const std::string& id) {
    kvMoreGames* games = kvMoreGames::Get();
    if (!games) return nullptr;
    if (const kvMoreGame* game = games->GetGame(id)) return game;
    return games->GetRandomGame();
}

engine::Sprite* FrameSprite(const std::string& frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) engine::log("house ad: no frame %s", frame.c_str());
    return sprite;
}
} // namespace

HouseAdPanel* HouseAdPanel::Open(const std::string& game, bool muted, Function closeTapped) {
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!canvas || !canvas->GetMain()) {
        engine::log("house ad: no canvas");
        return nullptr;
    }
    // The old panel must give back its layer before _Build reads the current one, or the new layer
    // would be stacked on one about to go.
    CloseOpen();
    auto* panel = new HouseAdPanel();
    panel->autorelease();
    panel->setName(NAME);
    const kvMoreGame* promoted = PickGame(game);
    // With no game to pick, the requested id is kept: _AddGame still tries its icon but shows no
    // name.
    panel->_game = promoted ? promoted->GetId() : game;
    const bool soundOff = SaveData::Main && !SaveData::Main->Sound;
    panel->_muted = muted || soundOff;
    panel->_Build(std::move(closeTapped));
    canvas->addChild(panel, Z_ORDER);
    _open = panel;
    if (!panel->_muted) {
        if (Sounds* sounds = Sounds::Get()) panel->_soundId = sounds->Play(SOUND_OPEN_POPUP);
    }
    return panel;
}

void HouseAdPanel::CloseOpen() {
    HouseAdPanel* panel = _open;
    if (!panel) return;
    // Cleared before the removal, which may destroy the panel; after removeFromParent the pointer
    // must not be used.
    _open = nullptr;
    // The layer goes now: the game's buttons take taps again from this frame on.
    panel->_ReleaseLayer();
    panel->removeFromParent();
}

void HouseAdPanel::Present(const std::string& game, bool muted, bool open, Function closeTapped,
                           float closeAfter) {
    if (open) {
        HouseAdPanel* panel = Open(game, muted, std::move(closeTapped));
        if (panel && closeAfter >= 0) panel->CloseAfter(closeAfter);
    } else {
        CloseOpen();
    }
}

// Covers a panel that goes away with its parent instead of through CloseOpen. The check on _open
// keeps an old panel that dies late from clearing a newer one.
HouseAdPanel::~HouseAdPanel() {
    _ReleaseLayer();
    if (_open == this) _open = nullptr;
}

// Each flag is lowered as its hold is given back, so a second call does nothing. Without them, a
// replaced panel destroyed after its successor opened would remove the successor's back
// interceptor. The interceptor captures the panel's raw pointer, so it must be gone before the
// panel is.
void HouseAdPanel::_ReleaseLayer() {
    if (_backHeld) {
        _backHeld = false;
        if (kvUI* ui = kvUI::Get()) ui->SetBackInterceptor(nullptr);
    }
    if (!_layerHeld) return;
    _layerHeld = false;
    if (kvButtonLayerSelector* selector = kvButtonLayerSelector::Get()) selector->Remove(_layer);
}

// The size comes first because the parts are placed by it, and the close button comes before the
// label, which lines up with the button's height.
void HouseAdPanel::_Build(Function closeTapped) {
    const PixelRenderer* canvas = PixelRenderer::Get();
    setContentSize({static_cast<float>(canvas->GetWidth()), static_cast<float>(canvas->GetHeight())});
    _AddBackground();
    _AddGame();
    _AddCloseButton(std::move(closeTapped));
    _AddSoundIcon();
    _AddAdLabel();
    scheduleUpdate();
}

void HouseAdPanel::_AddBackground() {
    const engine::Size size = getContentSize();
    const engine::Color4B fill{BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, 255};
    // Opaque and the canvas's size: nothing of the game shows through.
    engine::Texture2D* texture = engine::Texture2D::create(
        engine::Surface(static_cast<int>(size.width), static_cast<int>(size.height), fill));
    engine::Sprite* background = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
    if (background) {
        background->setName("house_ad bg");
        background->setAnchorPoint({0, 0});
        addChild(background, 0);
    }
    const engine::Rect insets{7, 7, 2, 2};
    if (engine::Scale9Sprite* frame =
            engine::Scale9Sprite::createWithSpriteFrameName("popup_bg.png", insets)) {
        frame->setName("house_ad frame");
        frame->setAnchorPoint({0, 0});
        // On a canvas 120 by 200 the frame is 104 by 120 and starts at (8, 60), so its top edge is
        // at 180 and 20 pixels stay free above.
        frame->setContentSize({size.width - 2 * FRAME_MARGIN, size.height - FRAME_BOTTOM - FRAME_TOP});
        frame->setPosition(FRAME_MARGIN, FRAME_BOTTOM);
        addChild(frame, 1);
    }
}

void HouseAdPanel::_AddGame() {
    const float width = getContentSize().width;
    if (engine::Sprite* icon = FrameSprite(_game + ".png")) {
        icon->setName("house_ad icon");
        icon->setAnchorPoint({0, 0});
        icon->setScale(ICON_SCALE);
        // Integer halving keeps the icon on whole pixels: on a canvas 121 wide, 121 - 56 = 65
        // gives x = 32, not 32.5.
        icon->setPosition(static_cast<float>(static_cast<int>(width - ICON_SIZE * ICON_SCALE) / 2), ICON_Y);
        addChild(icon, 2);
    }
    const kvMoreGames* games = kvMoreGames::Get();
    const kvMoreGame* game = games ? games->GetGame(_game) : nullptr;
    if (!game) return;
    if (kvLabel* name = kvLabel::create(game->Localized())) {
        name->setName("house_ad name");
        name->setAnchorPoint({0, 0});
        name->setColor(NAME_COLOR);
        if (PixelRenderer* canvas = PixelRenderer::Get()) canvas->CenterX(name);
        name->setPositionY(NAME_Y);
        addChild(name, 2);
    }
}

void HouseAdPanel::_AddCloseButton(Function closeTapped) {
    kvButtonLayerSelector* selector = kvButtonLayerSelector::Get();
    // One above the layer current at this moment, so the panel also outranks a popup that is
    // already open.
    _layer = (selector ? selector->GetCurrentLayer() : 0) + 1;
    _closeTapped = std::move(closeTapped);
    auto action = [this](engine::MenuItem*) {
        if (!TakesTaps()) return;
        // A copy: closing may take the panel, and the function with it, away during the call.
        if (Function close = _closeTapped) close();
    };
    _menu = kvUILayoutableMenu::create("house_ad menu");
    _menu->setAnchorPoint({0, 0});
    _menu->setPosition(0, 0);
    _menu->SetLayer(_layer);
    // Enabled once TAP_DELAY has passed; enabling also lets go of a press that began before.
    _menu->setEnabled(false);
    addChild(_menu, 3);

    engine::MenuItem* button =
        kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim("square_btn", action);
    if (!button) {
        // No sheets: an invisible button of the same size still lets the player out.
        button = engine::MenuItem::create(action);
        button->setContentSize({SQUARE_BUTTON_SIZE, SQUARE_BUTTON_SIZE});
    }
    button->setName("house_ad close");
    button->setAnchorPoint({0, 0});
    const engine::Size size = getContentSize();
    const engine::Size buttonSize = button->getContentSize();
    button->setPosition(size.width - buttonSize.width - CLOSE_MARGIN,
                        size.height - buttonSize.height - CLOSE_MARGIN);
    if (kvLabel* cross = kvLabel::create(CLOSE_GLYPH)) {
        cross->setName("house_ad cross");
        cross->setAnchorPoint({0, 0});
        const engine::Size crossSize = cross->getContentSize();
        cross->setPosition(static_cast<float>(static_cast<int>(buttonSize.width - crossSize.width) / 2),
                           static_cast<float>(static_cast<int>(buttonSize.height - crossSize.height) / 2));
        button->addChild(cross, 1);
    }
    _menu->addChild(button);
    _closeButton = button;

    // Only this panel's layer takes touches while it is open.
    if (selector) {
        selector->Add(_layer);
        _layerHeld = true;
    }
    // The back key ends the ad, as it does on the phone, and reaches nothing under it.
    if (kvUI* ui = kvUI::Get()) {
        ui->SetBackInterceptor([this] {
            // Returning true uses up the key even while taps are not taken yet; it just has no
            // effect.
            if (!TakesTaps()) return true;
            if (Function close = _closeTapped) close();
            return true;
        });
        _backHeld = true;
    }
}

void HouseAdPanel::_AddSoundIcon() {
    if (engine::Sprite* icon = FrameSprite(_muted ? "sound_off.png" : "sound.png")) {
        icon->setName("house_ad sound");
        icon->setAnchorPoint({0, 0});
        icon->setPosition(SOUND_ICON_MARGIN, SOUND_ICON_MARGIN);
        addChild(icon, 2);
    }
}

void HouseAdPanel::_AddAdLabel() {
    kvLoc* loc = kvLoc::Get();
    kvLabel* label = kvLabel::create(loc ? loc->GetText(AD_LABEL_ID) : std::string(AD_LABEL_ID));
    if (!label) return;
    label->setName("house_ad label");
    label->setAnchorPoint({0, 0});
    label->setColor(AD_LABEL_COLOR);
    // Top left, level with the close button in the other corner.
    const engine::Size size = getContentSize();
    const float buttonHeight = _closeButton ? _closeButton->getContentSize().height : SQUARE_BUTTON_SIZE;
    const float labelHeight = label->getContentSize().height;
    // The label's middle meets the button's: with a canvas 200 high, a button of 13 and a label of
    // 7, y is 200 - 3 - 10 = 187 and both are centred at 190.5.
    label->setPosition(CLOSE_MARGIN + 1,
                       std::floor(size.height - CLOSE_MARGIN - (buttonHeight + labelHeight) / 2));
    addChild(label, 2);
}

// Only sets the countdown that update runs: 0 ends the ad at the next update, and a negative value
// calls the countdown off.
void HouseAdPanel::CloseAfter(float seconds) {
    _closeIn = seconds;
}

void HouseAdPanel::update(float dt) {
    // Once taps are taken this block is skipped for good, as _age never shrinks and _earlyTouch is
    // set only during the delay.
    if (!TakesTaps()) {
        const PixelRenderer* canvas = PixelRenderer::Get();
        // A finger lifted this frame is up already.
        const bool touching = canvas && canvas->IsTouching() && !canvas->GetTouch().IsEnded();
        // A touch seen during the delay is remembered even if it lifts before the end; only a
        // later update with no finger down clears it. A finger down at 0.4 and up at 0.8 keeps the
        // button off until about 0.8.
        if (_age < TAP_DELAY) {
            _age += dt;
            // This frame's touches were routed before this update: a finger down now went down early.
            _earlyTouch = _earlyTouch || touching;
        } else if (!touching) {
            _earlyTouch = false;
        }
        if (TakesTaps() && _menu) _menu->setEnabled(true);
    }
    if (_closeIn < 0) return;
    _closeIn -= dt;
    if (_closeIn > 0) return;
    // Turned off before the call so the timer ends the ad once. The call comes last because it may
    // destroy the panel.
    _closeIn = -1;
    // The network ends the ad and tells its presenter, which takes the panel away.
    if (Function close = _closeTapped) close();
}
