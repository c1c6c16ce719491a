/*
 * Runs the application's life: Init declares the contents, hands the services to the framework and
 * then creates the save record; Update and the event handlers pass work on to the framework and to
 * the game's own parts; _Shutdown undoes it all in a fixed order. The services are plain pointers
 * whose ownership moves during Init, and _servicesAdded and _inited record how far start-up got,
 * which decides what shutdown has to release.
 */
#include "game/app/Quarn.h"

#include "game/app/DevTools.h"

#include "game/ads/Ads.h"
#include "game/app/LoadingAnimation.h"
#include "game/app/QuarnIds.h"
#include "game/canvas/PixelRenderer.h"
#include "game/config/Config.h"
#include "game/online/Achievements.h"
#include "game/online/CloudSaveLink.h"
#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveServices.h"

#include "kvlib/ads/kvAds.h"
#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvAudio.h"
#include "kvlib/core/kvGameMode.h"
#include "kvlib/online/kvGPG.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
// Components must be 0 to 255 to give two hex digits each: (100, 255, 100) becomes
// "<color=#64ff64>".
std::string ColorTag(int red, int green, int blue) {
    char text[32];
    std::snprintf(text, sizeof(text), "<color=#%02x%02x%02x>", red, green, blue);
    return text;
}
} // namespace

Quarn::Quarn(const char* commandLine)
    : kvGame(commandLine), _config(new Config()), _ads(new Ads()), _achievements(new Achievements()) {}

Quarn::~Quarn() {
    _Shutdown();
}

// The order is nodes, loading animation, cloud save, hooks, services, save record; each step may
// still use what the later ones release.
void Quarn::_Shutdown() {
    if (!_servicesAdded) {
        // Never launched: the services are still ours.
        delete _achievements;
        delete _ads;
        delete _config;
        _achievements = nullptr;
        _ads = nullptr;
        _config = nullptr;
        return;
    }
    if (!_inited) return;
    _inited = false;
    // The scene's nodes (the game mode, open popups, the canvas) call services when they go, so
    // they go first, while every service still exists.
    if (engine::Scene* scene = GetScene()) {
        // The game mode goes before its sibling nodes, so it can still reach them while it is
        // being removed.
        scene->removeChildByTag(GAME_MODE_TAG, true);
        if (_loadingAnimation && _loadingAnimation->GetRoot())
            _loadingAnimation->GetRoot()->removeFromParent();
        scene->removeAllChildren(true);
    }
    _loadingAnimation.reset();
    // This has to come before Term, while the online service can still finish the save.
    _FinishCloudSave();
    SaveServices::SetUserProperty = nullptr;
    CloudSaveLink::Disconnect();
    Term();
    _config = nullptr;
    _ads = nullptr;
    _achievements = nullptr;
    // Main is cleared only if it still points at our record, which would otherwise dangle after
    // the reset below.
    if (SaveData::Main == _saveData.get()) SaveData::Main = nullptr;
    _saveData.reset();
}

// On the phone a save handed to the game services completes after the app has gone to the
// background; here the process ends with the services, which drop what is still queued. The save
// made on the way out waits for its answer, a little at most.
void Quarn::_FinishCloudSave() {
    kvGPG* gpg = kvGPG::Get();
    // A steady clock keeps the limit at 3000 ms even if the system time changes. With no service
    // or no save under way the loop below ends at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CLOUD_SAVE_GRACE_MS);
    while (gpg && gpg->IsSaving() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (gpg && gpg->IsSaving()) engine::log("quitting before the cloud save finished");
}

// The contents, the game's services and the identifiers are set before kvGame::Init, so that they
// are in place when the framework starts. The save record and its hooks come after it.
void Quarn::Init() {
    _gameContents.Prepare(*this, GetContents());
    _loadingAnimation = std::make_unique<LoadingAnimation>();
    SetLoadingAnimation(_loadingAnimation.get());
    SetGameModeId(_startGameMode, &GetContents().GetList());
    _AddServices();
    Config::Init();
    kvAnalytics::AddUserProperty(ANA_INSTANT_PROPERTY);
    _SetIdentifiers();
    kvGame::Init();
    InstallDevTools();
    // From here on _Shutdown does the full teardown.
    _inited = true;
    if (kvAudio* audio = kvAudio::Get()) audio->KeepOtherMusicsPlaying();
    _saveData = std::make_unique<SaveData>();
    SaveData::SetMain(_saveData.get());
    _AddLocReplacements();
    if (kvAds* ads = kvAds::Get()) {
        // The framework passes the event first and the type second, while AdsCallback takes them
        // the other way round.
        ads->SetEventFunction(
            [](kvAdsEvent event, kvAdType type) { Ads::AdsCallback(type, event, kvAds::Get()); });
    }
    _ConnectSaveServices();
    // The same colour as PixelRenderer::BACKGROUND, so the screen around the canvas blends with
    // it.
    engine::Director::getInstance()->setClearColor({CLEAR_RED, CLEAR_GREEN, CLEAR_BLUE, 1});
    kvUIPopup::DEFAULT_FULLSCREEN_BG_COLOR = engine::Color4B{0, 0, 0, POPUP_BG_ALPHA};
}

void Quarn::_AddServices() {
    // Before the framework's services: installed and updated first, in this order.
    AddManager(_config);
    AddManager(_ads);
    AddManager(_achievements);
    AddManager(new PixelRenderer());
    // Ownership has passed to the framework: from now on _Shutdown must not delete these services
    // itself.
    _servicesAdded = true;
}

void Quarn::_SetIdentifiers() {
    kvAds::AdMobId = QuarnIds::ADMOB_APP_ID;
    kvAds::RewardedId = QuarnIds::ADMOB_REWARDED_ID;
    kvAds::InterstitialId = QuarnIds::ADMOB_INTERSTITIAL_ID;
    kvAnalytics::GAMEANALYTICS_GAME_KEY = QuarnIds::GAMEANALYTICS_GAME_KEY;
    kvAnalytics::GAMEANALYTICS_SECRET_KEY = QuarnIds::GAMEANALYTICS_SECRET_KEY;
}

// The save record reaches the services through hooks; the configuration and the ad pacing connect
// theirs when they install.
void Quarn::_ConnectSaveServices() {
    // The service is looked up on each call, so a property set while there is no analytics is
    // dropped.
    SaveServices::SetUserProperty = [](const std::string& name, int32_t value) {
        if (kvAnalytics* analytics = kvAnalytics::Get()) analytics->SetUserProperty(name, value);
    };
    CloudSaveLink::Connect();
}

void Quarn::_AddLocReplacements() {
    // Colour tags are added with false as the last argument and icon tags with true; a new tag
    // should follow its kind.
    kvLoc& loc = GetLoc();
    loc.AddReplacement("<hint>", "<color=#ffae42>", false);
    loc.AddReplacement("</hint>", "</color>", false);
    loc.AddReplacement("<role>", "<color=#0aab9c>", false);
    loc.AddReplacement("</role>", "</color>", false);
    loc.AddReplacement("<helper>", ColorTag(100, 255, 100), false);
    loc.AddReplacement("<error>", ColorTag(255, 150, 150), false);
    loc.AddReplacement("</error>", "</color>", false);
    loc.AddReplacement("</act>", "</color>", false);
    loc.AddReplacement("</helper>", "</color>", false);
    loc.AddReplacement("<iconhint>", "\xC2\x89", true);
    loc.AddReplacement("<iconok>", "\xE2\x83\x8B", true);
    loc.AddReplacement("<iconnok>", "\xE2\x83\x8C", true);
    loc.AddReplacement("<gpgupload>", "\xC2\x82", true);
    loc.AddReplacement("<iconach>", "\xC2\x8A", true);
    loc.AddReplacement("<iconlead>", "\xE2\x83\x90", true);
}

void Quarn::Update(float dt) {
    // The save record exists only after Init has made it, hence the test. Time is added before the
    // framework's update, so code run there sees this frame counted.
    if (_saveData) _saveData->PlayTime += dt;
    kvGame::Update(dt);
    _cloudAchUI.Update(dt);
}

SoundType Quarn::ClickSoundFor(kvUIType type) {
    switch (type) {
    case 0:
    case 2:
        return SOUND_BTN_ADVANCE;
    case 1:
        return SOUND_BTN_BACK;
    case 3:
        return SOUND_OPEN_POPUP;
    default:
        return SOUND_NONE;
    }
}

void Quarn::PlaySound(kvUIType type) {
    const SoundType sound = ClickSoundFor(type);
    // Types outside 0 to 3 map to SOUND_NONE and stay silent.
    if (sound != SOUND_NONE) _sounds.Play(sound);
}

// The framework sees each event first and the click sounds even if nothing handled it. For the two
// menus below, their own answer replaces the framework's result.
bool Quarn::UICallback(const std::string& event, kvUIType type) {
    const bool handled = kvGame::UICallback(event, type);
    PlaySound(type);
    // These menus are not part of the game mode: they answer their own events whatever it said.
    if (event.rfind("caui", 0) == 0) return _cloudAchUI.UICallback(event);
    // rfind with position 0 tests the start only: "language_en" matches, "my_language_en" does
    // not.
    if (event.rfind("language_", 0) == 0) return _languageSelection.UICallback(event);
    return handled;
}

kvGameMode* Quarn::CreateGameMode(int id) {
    // Only id 2 is made here; other ids are left to the framework.
    if (id == GAME_MODE_PLAY) return new GMGame();
    return kvGame::CreateGameMode(id);
}

void Quarn::applicationDidEnterBackground() {
    kvGame::applicationDidEnterBackground();
    // The mode is told before the save is written, so whatever it changes in the record is
    // included.
    if (kvGameMode* mode = GetCurrentGameMode()) mode->OnEnterBackground();
    if (_saveData) _saveData->SaveGame();
}

void Quarn::applicationWillEnterForeground() {
    kvGame::applicationWillEnterForeground();
    _sounds.RefreshMusic();
}
