/*
 * Loads a font atlas at its first request and retains it, so later requests get the same object.
 */
#include "engine/render/FontAtlasCache.h"

namespace engine {

FontAtlasCache& FontAtlasCache::getInstance() {
    static FontAtlasCache cache;
    return cache;
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFile) {
    if (auto it = _atlases.find(fntFile); it != _atlases.end()) return it->second.get();
    FontAtlas* atlas = FontAtlas::createWithBMFont(fntFile);
    if (atlas) _atlases[fntFile] = atlas;
    return atlas;
}

void FontAtlasCache::purge() {
    // Cleared first; the old atlases are released on return.
    auto atlases = std::move(_atlases);
    _atlases.clear();
}

} // namespace engine
