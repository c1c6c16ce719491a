#pragma once

#include "engine/render/SpriteFrame.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// Sprite frames by name, filled from sheet property lists (schema in engine/render/README.md).
// Files are read through TextureCache's resolver and reader.
class SpriteFrameCache {
  public:
    static SpriteFrameCache& getInstance();

    // Adds every frame of the sheet on `texture`; a name already present is replaced. False (and a
    // log line) when the sheet cannot be read or parsed, or the texture is null.
    bool addSpriteFramesWithFile(const std::string& plistFile, Texture2D* texture);
    // The texture by file name (loaded synchronously).
    bool addSpriteFramesWithFile(const std::string& plistFile, const std::string& textureFile);
    // The texture is the sheet's name with ".plist" replaced by ".png".
    bool addSpriteFramesWithFile(const std::string& plistFile);
    bool addSpriteFramesWithData(const std::string& plistText, Texture2D* texture,
                                 const std::string& sourceName);
    bool isSpriteFramesWithFileLoaded(const std::string& plistFile) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null, and a log line, when missing.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The same without the log line, for callers that probe for frames that may not exist.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return _frames.count(name) != 0; }
    // Frame names in name order, for tools and tests.
    std::vector<std::string> getSpriteFrameNames() const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that the sheet added.
    void removeSpriteFramesFromFile(const std::string& plistFile);
    void removeSpriteFrames();
    // For tests: empty.
    void reset() { removeSpriteFrames(); }

  private:
    SpriteFrameCache() = default;

    std::map<std::string, RefPtr<SpriteFrame>> _frames;
    std::map<std::string, std::vector<std::string>> _framesBySheet;
};

} // namespace engine
