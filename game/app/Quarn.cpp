#include "game/app/Quarn.h"

#include "game/app/LoadingAnimation.h"
#include "game/canvas/PixelRenderer.h"
#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"

#include "kvlib/core/kvAudio.h"
#include "kvlib/core/kvGameMode.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

#include <cstdio>

namespace {
std::string ColorTag(int red, int green, int blue) {
    char text[32];
    std::snprintf(text, sizeof(text), "<color=#%02x%02x%02x>", red, green, blue);
    return text;
}
} // namespace

Quarn::Quarn(const char* commandLine) : kvGame(commandLine) {}

Quarn::~Quarn() { _Shutdown(); }

void Quarn::_Shutdown() {
    if (!_inited) return;
    _inited = false;
    // The scene's nodes call services in their destructors, so they go first.
    if (engine::Scene* scene = GetScene()) {
        scene->removeChildByTag(GAME_MODE_TAG, true);
        if (_loadingAnimation && _loadingAnimation->GetRoot()) _loadingAnimation->GetRoot()->removeFromParent();
    }
    _loadingAnimation.reset();
    Term();
    if (SaveData::Main == _saveData.get()) SaveData::Main = nullptr;
    _saveData.reset();
}

void Quarn::Init() {
    _gameContents.Prepare(*this, GetContents());
    _loadingAnimation = std::make_unique<LoadingAnimation>();
    SetLoadingAnimation(_loadingAnimation.get());
    SetGameModeId(_startGameMode, &GetContents().GetList());
    // Before the framework's services: installed and updated first.
    AddManager(new PixelRenderer());
    kvGame::Init();
    _inited = true;
    if (kvAudio* audio = kvAudio::Get()) audio->KeepOtherMusicsPlaying();
    _saveData = std::make_unique<SaveData>();
    SaveData::SetMain(_saveData.get());
    _AddLocReplacements();
    engine::Director::getInstance()->setClearColor({CLEAR_RED, CLEAR_GREEN, CLEAR_BLUE, 1});
    kvUIPopup::DEFAULT_FULLSCREEN_BG_COLOR = engine::Color4B{0, 0, 0, POPUP_BG_ALPHA};
}

void Quarn::_AddLocReplacements() {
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
    if (_saveData) _saveData->PlayTime += dt;
    kvGame::Update(dt);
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
    if (sound != SOUND_NONE) _sounds.Play(sound);
}

bool Quarn::UICallback(const std::string& event, kvUIType type) {
    const bool handled = kvGame::UICallback(event, type);
    PlaySound(type);
    return handled;
}

kvGameMode* Quarn::CreateGameMode(int id) {
    if (id == GAME_MODE_PLAY) return new GMGame();
    return kvGame::CreateGameMode(id);
}

void Quarn::applicationDidEnterBackground() {
    kvGame::applicationDidEnterBackground();
    if (kvGameMode* mode = GetCurrentGameMode()) mode->OnEnterBackground();
    if (_saveData) _saveData->SaveGame();
}

void Quarn::applicationWillEnterForeground() {
    kvGame::applicationWillEnterForeground();
    _sounds.RefreshMusic();
}
