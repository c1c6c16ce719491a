#include "game/levels/LevelsLoader.h"

#include "game/puzzle/LevelsJson.h"
#include "game/puzzle/PackDef.h"

#include "kvlib/data/kvFileFormat.h"
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <json/json.h>

LevelsLoader::LevelsLoader(const std::string& path) : kvContent(path, true, 0), _path(path) {}

void LevelsLoader::Load() {
    _SetElapsed(0);
    std::string text;
    if (kvGenerics::LoadFile(_path, text, KVFILE_PACKED)) {
        Json::Value root;
        std::string error;
        if (LevelsJson::Parse(text, root, &error)) {
            LevelsJson::ReadPacks(root, PackDefs::Packs);
        } else {
            engine::log("levels file %s does not parse: %s", _path.c_str(), error.c_str());
        }
    }
    _SetState(LOADED);
}
