#pragma once

#include "game/app/GameContents.h"
#include "game/language/LanguageSelection.h"
#include "game/online/CloudAchUI.h"
#include "game/sounds/Sounds.h"

#include "kvlib/core/kvGame.h"

#include <memory>
#include <string>

class Achievements;
class Ads;
class Config;
class LoadingAnimation;
class SaveData;

// The game's application: declares what loads at start, shows the logo while it loads, creates
// level play, adds its own services (remote configuration, ad pacing, achievements, the pixel
// canvas), routes the UI events of its account and language menus, plays the click sounds and
// saves when sent to the background.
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
    // How long quitting waits for a cloud save under way.
    static constexpr int CLOUD_SAVE_GRACE_MS = 3000;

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
    // Null once the services are torn down.
    Config* GetConfig() const { return _config; }
    Ads* GetAds() const { return _ads; }
    Achievements* GetAchievements() const { return _achievements; }
    CloudAchUI& GetCloudAchUI() { return _cloudAchUI; }

  private:
    void _AddServices();
    void _SetIdentifiers();
    void _ConnectSaveServices();
    void _FinishCloudSave();
    void _AddLocReplacements();
    void _Shutdown();

    std::unique_ptr<SaveData> _saveData;
    std::unique_ptr<LoadingAnimation> _loadingAnimation;
    Sounds _sounds;
    // Made with the application; from Init on kvGame owns them as services and Term deletes them.
    Config* _config;
    Ads* _ads;
    GameContents _gameContents;
    CloudAchUI _cloudAchUI;
    LanguageSelection _languageSelection;
    Achievements* _achievements;
    int _startGameMode = GAME_MODE_PLAY;
    bool _servicesAdded = false;
    bool _inited = false;
};
