/*
 * Each stage of loading leaves a reason when it fails, and an empty reason at the end means that
 * PackDefs::Packs has something to play.
 */
#include "game/levels/LevelsLoader.h"

#include "game/puzzle/LevelsJson.h"
#include "game/puzzle/PackDef.h"
#include "game/ui/GameNotice.h"

#include "kvlib/data/kvFileFormat.h"
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <json/json.h>

LevelsLoader::LevelsLoader(const std::string& path) : kvContent(path, true, 0), _path(path) {}

void LevelsLoader::Load() {
    _SetElapsed(0);
    std::string text;
    std::string reason;
    if (!kvGenerics::LoadFile(_path, text, KVFILE_PACKED, MAX_FILE_SIZE)) {
        reason = "missing, unreadable, too large or not a packed file";
    } else {
        Json::Value root;
        std::string error;
        if (!LevelsJson::Parse(text, root, &error)) {
            reason = "does not parse: " + error;
        } else {
            LevelsJson::ReadPacks(root, PackDefs::Packs);
            if (PackDefs::Packs.empty()) reason = "holds no packs";
        }
    }
    if (!reason.empty()) {
        // The game has nothing to play: say so on screen, and which file in the log.
        engine::log("levels file %s %s", _path.c_str(), reason.c_str());
        GameNotice::Post(NOTICE_LEVELS_UNREADABLE, GameNotice::FOREVER);
    }
    // Set after a failure as well: the state says that the attempt is over, not that there are
    // packs, so code that needs levels must check PackDefs::Packs itself.
    _SetState(LOADED);
}
