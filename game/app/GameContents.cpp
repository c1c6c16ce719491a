/*
 * Fills the registry with the start-up items and keeps those it allocates in _owned, which the
 * destructor deletes. Each item goes through _Add, so order and ownership are settled together.
 * The logo comes first so that the loading animation can show it early, and the achievements
 * start-up follows both the save and the data it uses.
 */
#include "game/app/GameContents.h"

#include "game/app/Quarn.h"
#include "game/levels/LevelsLoader.h"
#include "game/online/Achievements.h"
#include "game/progress/SaveGameContent.h"
#include "game/sounds/Sounds.h"

#include "kvlib/core/kvContentAnimation.h"
#include "kvlib/core/kvContentFunc.h"
#include "kvlib/core/kvContentSound.h"
#include "kvlib/core/kvContentSpriteFrame.h"
#include "kvlib/core/kvContentTexture2D.h"
#include "kvlib/core/kvContents.h"
#include "kvlib/online/kvAchievementsData.h"
#include "kvlib/online/kvCloudSaveContent.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <cstdio>

GameContents::~GameContents() {
    for (kvContent* content : _owned)
        delete content;
}

std::string GameContents::SheetPrefix() {
    return kvGame::_googleplay_instant ? "instant" : "1";
}

// With owned false the item is only listed, and its real owner must keep it alive for as long as
// the registry uses it.
void GameContents::_Add(kvContents& registry, kvContent* content, bool owned) {
    registry.Add(content);
    if (owned) _owned.push_back(content);
}

void GameContents::Prepare(Quarn& application, kvContents& registry) {
    _Add(registry, new kvContentTexture2D(LOGO, true, 0));
    _Add(registry, new LevelsLoader());
    _Add(registry, new SaveGameContent());

    Sounds& sounds = application.GetSounds();
    for (int32_t id = 0; id < Sounds::SOUND_COUNT; ++id)
        _Add(registry, new kvContentSound(sounds.GetSoundNameById(id), true));

    // The localisation belongs to the application; in _owned it would be deleted by an object that
    // did not allocate it.
    _Add(registry, &application.GetLoc(), false);
    auto* achievements = new kvAchievementsData();
    _Add(registry, achievements);
    // After the save: what it has earned is restored, and what the progress earns caught up on.
    _Add(registry, new kvContentFunc("StartAchievements", true, 0, [achievements] {
             // The captured pointer stays valid while this object lives, because _owned holds the
             // data.
             if (Achievements* game = Achievements::Get()) game->Start(*achievements);
         }));

    // The sheets are numbered from 0 with no gap; the first missing number ends the list.
    const std::string prefix = SheetPrefix();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // With 1_0.plist and 1_1.plist present and 1_2.plist missing, two items are added and count
    // ends at 2.
    int count = 0;
    for (;; ++count) {
        char name[64];
        std::snprintf(name, sizeof(name), "%s_%d.plist", prefix.c_str(), count);
        if (!files->isFileExist(name)) break;
        _Add(registry, new kvContentSpriteFrame(name, true, SHEET_DURATION));
    }
    // Having no sheet is only logged; the rest of the list is still built.
    if (count == 0) engine::log("There must be at least one file");

    for (const char* name : {"ins", "del", "sub", "inv"})
        _Add(registry, new kvContentAnimation(name, ANIMATION_RATE, true, false, true));

    // An instant app waits here a little for the cloud copy asked for with the save.
    _Add(registry, new kvCloudSaveContent());

    _Add(registry, new kvContentFunc("PlayMusic", true, 0, [] {
             if (Sounds* playing = Sounds::Get()) playing->RefreshMusic();
         }));
    _Add(registry, new kvContentFunc("ChooseStartingGameMode", true, 0, [] {}));
}
