/*
 * Requests a sheet's image asynchronously and, in the callback, adds the sheet's frames to the
 * cache and marks the item loaded.
 */
#include "kvlib/core/kvContentSpriteFrame.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

kvContentSpriteFrame::kvContentSpriteFrame(std::string plistFile, bool keep, float duration)
    : kvContent(std::move(plistFile), keep, duration) {}

// The callback holds its own share of the flag, so it can see that the item is gone without
// touching it.
kvContentSpriteFrame::~kvContentSpriteFrame() { *_alive = false; }

std::string kvContentSpriteFrame::ImageNameFor(const std::string& plistFile) {
    std::string name = plistFile;
    const std::string from = ".plist", to = ".png";
    // The search resumes after the inserted text, and each ".plist" in the name is replaced.
    for (size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + to.size()))
        name.replace(at, from.size(), to);
    return name;
}

void kvContentSpriteFrame::Load() {
    _SetElapsed(0);
    _SetState(LOADING);
    std::shared_ptr<bool> alive = _alive;
    engine::TextureCache::getInstance().addImageAsync(ImageNameFor(GetName()), [this, alive](engine::Texture2D* texture) {
        if (!*alive) return;
        if (texture) {
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(GetName(), texture);
        } else {
            engine::log("could not load the image of %s", GetName().c_str());
        }
        // Set after a failure too, so the loader can move on.
        _SetState(LOADED);
    });
}
