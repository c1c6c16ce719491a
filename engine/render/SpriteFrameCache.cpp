/*
 * Keeps frames in one map by name and, in a second map, the names each sheet added, so that a
 * whole sheet can be dropped later. The file overloads lead into one path: get the texture from
 * TextureCache, read the sheet's bytes, then parse and register them in addSpriteFramesWithData.
 * The second map is keyed by the source name exactly as passed, so loading, asking and removing
 * must use the same spelling.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteSheetParser.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// The length test comes first because the subtraction would wrap round on a shorter name. A name
// without the suffix gets `to` appended, so with ".plist" and ".png" both "hero.plist" and "hero"
// give "hero.png".
std::string replaceSuffix(const std::string& name, const std::string& from, const std::string& to) {
    if (name.size() >= from.size() && name.compare(name.size() - from.size(), from.size(), from) == 0)
        return name.substr(0, name.size() - from.size()) + to;
    return name + to;
}

} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile, Texture2D* texture) {
    std::vector<uint8_t> bytes = TextureCache::getInstance().readFile(plistFile);
    if (bytes.empty()) {
        log("SpriteFrameCache: cannot read %s", plistFile.c_str());
        return false;
    }
    return addSpriteFramesWithData(std::string(bytes.begin(), bytes.end()), texture, plistFile);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile, const std::string& textureFile) {
    // The texture is loaded before the sheet is read, so a sheet that then fails leaves its
    // texture in TextureCache.
    Texture2D* texture = TextureCache::getInstance().addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: no texture %s for %s", textureFile.c_str(), plistFile.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plistFile, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    return addSpriteFramesWithFile(plistFile, replaceSuffix(plistFile, ".plist", ".png"));
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistText, Texture2D* texture,
                                               const std::string& sourceName) {
    if (!texture) {
        log("SpriteFrameCache: no texture for %s", sourceName.c_str());
        return false;
    }
    SheetData sheet;
    if (!SpriteSheetParser::parse(plistText, sheet)) {
        log("SpriteFrameCache: cannot parse %s", sourceName.c_str());
        return false;
    }
    // The entry is made as soon as parsing succeeds, so a sheet without a single usable frame
    // still counts as loaded.
    std::vector<std::string>& names = _framesBySheet[sourceName];
    for (const SheetFrame& f : sheet.frames) {
        const Rect& r = f.frame;
        // A rotated frame lies in the texture with its sides swapped: one shown 30 by 10 takes up
        // 10 by 30 texels, so at x = 20 it needs a texture at least 30 wide.
        float storedW = f.rotated ? r.size.height : r.size.width,
              storedH = f.rotated ? r.size.width : r.size.height;
        // A frame outside is only reported; it is still created and registered.
        if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + storedW > float(texture->getPixelsWide()) ||
            r.origin.y + storedH > float(texture->getPixelsHigh()))
            log("SpriteFrameCache: frame %s of %s lies outside its texture", f.name.c_str(),
                sourceName.c_str());
        addSpriteFrame(SpriteFrame::create(texture, r, f.rotated, f.offset, f.sourceSize), f.name);
        names.push_back(f.name);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistFile) const {
    return _framesBySheet.count(plistFile) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) _frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it == _frames.end()) {
        log("SpriteFrameCache: frame %s not found", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second.get();
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    for (const auto& [name, frame] : _frames)
        names.push_back(name);
    return names;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _frames.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistFile) {
    auto it = _framesBySheet.find(plistFile);
    if (it == _framesBySheet.end()) return;
    for (const std::string& name : it->second)
        _frames.erase(name);
    _framesBySheet.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    // The cache's references are released with this local at the end of the function, after both
    // maps are emptied, so a destructor that looks into the cache finds no half-cleared state.
    auto frames = std::move(_frames);
    _frames.clear();
    _framesBySheet.clear();
}

} // namespace engine
