#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {
class MenuItem;
class Sprite;
} // namespace engine
class kvUILayoutableMenu;

// The interstitial the desktop shows: a full-screen panel over the game in the pixel canvas that
// promotes one of the studio's other games. While it is open it holds the topmost button layer,
// so only its close button takes taps, and not before TAP_DELAY: a tap meant for what was under
// it (the win popup) must not end or open the ad. A label at the top says it is an ad. The scene
// graph owns it; it lives until it is closed.
class HouseAdPanel : public engine::Node {
  public:
    using Function = std::function<void()>;

    // Above every popup.
    static constexpr int Z_ORDER = 1000;
    static constexpr int ICON_SCALE = 4;
    static constexpr int CLOSE_MARGIN = 3;
    static constexpr engine::Color3B BACKGROUND{14, 17, 36};
    static constexpr const char* NAME = "house_ad";
    // The game's cross glyph (the "<iconnok>" icon) on the close button.
    static constexpr const char* CLOSE_GLYPH = "\xE2\x83\x8C";
    // Seconds of game time before the close button and the back key take effect.
    static constexpr float TAP_DELAY = 0.5f;
    static constexpr const char* AD_LABEL_ID = "ad_label";
    static constexpr engine::Color3B AD_LABEL_COLOR{194, 195, 199};

    // Opens over the game, replacing a panel still open. An id missing from the other-games list
    // promotes a random entry of it. closeTapped runs when the player taps the close button: the
    // ad network decides when the ad is over. Muted when asked or when the game's sound is off;
    // otherwise it opens with a sound. Null without a canvas.
    static HouseAdPanel* Open(const std::string& game, bool muted, Function closeTapped);
    // Takes the open panel off the screen, if any.
    static void CloseOpen();
    static HouseAdPanel* GetOpen() { return _open; }
    // The ad network's presenter in one call: opens with open set, closes otherwise. With
    // closeAfter at 0 or more, an opened panel ends the ad by itself after that much game time.
    static void Present(const std::string& game, bool muted, bool open, Function closeTapped,
                        float closeAfter = -1);

    ~HouseAdPanel() override;

    const std::string& GetGame() const { return _game; }
    bool IsMuted() const { return _muted; }
    int GetLayer() const { return _layer; }
    engine::MenuItem* GetCloseButton() const { return _closeButton; }
    // The audio id of the opening sound; -1 when none played.
    int GetSoundId() const { return _soundId; }
    // True once TAP_DELAY has passed since it opened.
    // True once TAP_DELAY has passed since it opened and every finger down before then has lifted.
    bool TakesTaps() const { return _age >= TAP_DELAY && !_earlyTouch; }
    // Ends the ad by itself after that much game time, as if the close button were tapped; game
    // time, so a headless run sees the ad for the same frames every time.
    void CloseAfter(float seconds);
    void update(float dt) override;

  private:
    HouseAdPanel() = default;
    void _Build(Function closeTapped);
    void _AddBackground();
    void _AddGame();
    void _AddCloseButton(Function closeTapped);
    void _AddSoundIcon();
    void _AddAdLabel();
    void _ReleaseLayer();

    static HouseAdPanel* _open;

    std::string _game;
    bool _muted = false;
    int _layer = 0;
    bool _layerHeld = false;
    bool _backHeld = false;
    int _soundId = -1;
    float _closeIn = -1;      // seconds of game time left; negative: only the button closes it
    float _age = 0;           // seconds of game time on screen
    bool _earlyTouch = false; // a finger went down before TAP_DELAY and is still down
    Function _closeTapped;
    kvUILayoutableMenu* _menu = nullptr;
    engine::MenuItem* _closeButton = nullptr;
};
