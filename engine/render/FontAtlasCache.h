#pragma once

#include "engine/render/FontAtlas.h"

#include <map>
#include <string>

namespace engine {

// Font atlases by ".fnt" path. Failed loads are not remembered, so a later call retries.
class FontAtlasCache {
  public:
    static FontAtlasCache& getInstance();

    // The cached atlas, or a new one; null (logged) when the font or its page is missing.
    FontAtlas* getFontAtlasFNT(const std::string& fntFile);
    bool isLoaded(const std::string& fntFile) const { return _atlases.count(fntFile) != 0; }
    void releaseFontAtlas(const std::string& fntFile) { _atlases.erase(fntFile); }
    void purge();
    void reset() { purge(); }

  private:
    FontAtlasCache() = default;

    std::map<std::string, RefPtr<FontAtlas>> _atlases;
};

} // namespace engine
