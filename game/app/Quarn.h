#pragma once

#include "game/app/GameContents.h"
#include "game/sounds/Sounds.h"

#include "kvlib/core/kvGame.h"

#include <memory>
#include <string>

class LoadingAnimation;
class SaveData;

// The game's application: declares what loads at start, shows the logo while it loads, creates
// level play, plays the click sounds of the UI events and saves when sent to the background.
class Quarn : public kvGame {
  public:
    static constexpr const char* ANA_INSTANT_PROPERTY = "instant";
    static constexpr int GAME_MODE_PLAY = 2;
    static constexpr const char* SHORT_NAME = "qrn";
    static constexpr const char* ANDROID_PACKAGE = "com.kelvaro.quarn";
    // (32, 41, 83): the game's background blue.
    static constexpr float CLEAR_RED = 32 / 255.0f;
    static constexpr float CLEAR_GREEN = 41 / 255.0f;
    static constexpr float CLEAR_BLUE = 83 / 255.0f;
    static constexpr uint8_t POPUP_BG_ALPHA = 180;

    explicit Quarn(const char* commandLine);
    ~Quarn() override;
    Quarn(const Quarn&) = delete;
    Quarn& operator=(const Quarn&) = delete;

    void Init() override;
    void Update(float dt) override;
    bool UICallback(const std::string& event, kvUIType type) override;
    kvGameMode* CreateGameMode(int id) override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    std::string GetAndroidPackage() override { return ANDROID_PACKAGE; }
    std::string GetGameShortName() override { return SHORT_NAME; }
    std::string GetGameNameLocId() override { return "store_gamename"; }

    // The click sound of a UI type: 0 to 3 have one, others none.
    static SoundType ClickSoundFor(kvUIType type);
    void PlaySound(kvUIType type);

    Sounds& GetSounds() { return _sounds; }
    LoadingAnimation* GetLoadingAnim() const { return _loadingAnimation.get(); }
    int GetStartGameMode() const { return _startGameMode; }

  private:
    void _AddLocReplacements();
    void _Shutdown();

    std::unique_ptr<SaveData> _saveData;
    std::unique_ptr<LoadingAnimation> _loadingAnimation;
    Sounds _sounds;
    GameContents _gameContents;
    int _startGameMode = GAME_MODE_PLAY;
    bool _inited = false;
};
