/*
 * Builds the list of other games to promote, supplies their pictures and names, and opens their
 * share links. The constructor only keeps the ids; Install turns them into entries, so lookups
 * find nothing before it. Each id also forms resource names: "hex" gives the frame "ad_hex.png"
 * and the text key "og_hex".
 */
#include "kvlib/core/kvMoreGames.h"

#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/data/kvRandom.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cstdio>

const std::vector<std::string> kvMoreGames::GAME_IDS = {"qrn", "hex", "orb", "cel", "mol"};
kvMoreGames* kvMoreGames::_instance = nullptr;

engine::Sprite* kvMoreGame::CreateSprite() const {
    auto& frames = engine::SpriteFrameCache::getInstance();
    const std::string name = "ad_" + _id + ".png";
    engine::SpriteFrame* frame = frames.getSpriteFrameByName(name);
    if (!frame) {
        engine::log("kvMoreGame: no frame %s", name.c_str());
        return engine::Sprite::create();
    }
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
    if (kvLoc* loc = kvLoc::Get()) {
        const std::string language = kvLoc::GetLanguageAsString(loc->GetCurrentLanguage());
        // snprintf cuts a longer name to fit, and the lookup would then use the shortened name. A
        // missing overlay is not logged; the base picture is returned alone.
        char localized[128];
        std::snprintf(localized, sizeof(localized), "ad_%s_%s.png", _id.c_str(), language.c_str());
        if (engine::SpriteFrame* overlay = frames.getSpriteFrameByName(localized)) {
            kvNodeUtils::PlaceAtCenter(sprite, engine::Sprite::createWithSpriteFrame(overlay));
        }
    }
    return sprite;
}

std::string kvMoreGame::Localized() const {
    kvLoc* loc = kvLoc::Get();
    return loc ? loc->GetText("og_" + _id) : std::string(kvLoc::UNKNOWN_TEXT);
}

kvMoreGames::kvMoreGames(std::vector<std::string> ids) : _ids(std::move(ids)) {
    if (_instance) engine::log("already singleton");
    _instance = this;
}

kvMoreGames::~kvMoreGames() {
    if (_instance == this) _instance = nullptr;
}

void kvMoreGames::Install() {
    // Lets Install run again without duplicating entries. Pointers from GetGame or GetRandomGame
    // do not survive it.
    _games.clear();
    const std::string self = kvGenerics::GetGameShortName();
    for (const std::string& id : _ids)
        _games.emplace_back(id);
    auto own =
        std::find_if(_games.begin(), _games.end(), [&](const kvMoreGame& g) { return g.GetId() == self; });
    // Removes the first match only; a list without this game is left whole.
    if (own != _games.end()) _games.erase(own);
}

const kvMoreGame* kvMoreGames::GetGame(const std::string& id) const {
    for (const kvMoreGame& game : _games)
        if (game.GetId() == id) return &game;
    return nullptr;
}

const kvMoreGame* kvMoreGames::GetRandomGame() const {
    if (_games.empty()) return nullptr;
    // The check above keeps the modulo from dividing by zero. With 4 games, a drawn number of 10
    // picks index 2.
    return &_games[kvRandom::Global.ExtractNumber() % _games.size()];
}

bool kvMoreGames::LaunchGame(const std::string& id) const {
    // An unknown id stops here, so it is neither reported nor opened.
    if (!GetGame(id)) return false;
    if (kvAnalyticsReporter* reporter = kvAnalyticsReporter::Get())
        reporter->ReportEvent(EVENT_LAUNCH, PARAM_INFO, id);
    kvGenerics::OpenURL(kvGenerics::ShareURL(id));
    return true;
}
