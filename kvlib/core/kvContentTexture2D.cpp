/*
 * Loads one texture through the asynchronous texture cache. Completion is noticed in two ways: by
 * the request's callback, or by LoadUpdate finding the texture in the cache.
 */
#include "kvlib/core/kvContentTexture2D.h"

#include "engine/render/TextureCache.h"

kvContentTexture2D::kvContentTexture2D(std::string fileName, bool keep, float duration)
    : kvContent(std::move(fileName), keep, duration) {}

kvContentTexture2D::kvContentTexture2D(std::string name, std::function<std::string()> fileName, bool keep,
                                       float duration)
    : kvContent(std::move(name), keep, duration), _fileName(std::move(fileName)) {}

kvContentTexture2D::~kvContentTexture2D() { *_alive = false; }

void kvContentTexture2D::Load() {
    _SetElapsed(0);
    // Set before the request, so a callback that runs at once is not overwritten.
    _SetState(LOADING);
    // The function is asked at each Load, so the file may differ between loads.
    std::string file = _fileName ? _fileName() : GetName();
    std::shared_ptr<bool> alive = _alive;
    // A failed load completes too (with no texture), so the loader never waits forever.
    engine::TextureCache::getInstance().addImageAsync(file, [this, alive](engine::Texture2D*) {
        // An item unloaded in the meantime must not be marked loaded by a late callback.
        if (*alive && GetState() == LOADING) _SetState(LOADED);
    });
}

void kvContentTexture2D::LoadUpdate(float dt) {
    kvContent::LoadUpdate(dt);
    if (engine::TextureCache::getInstance().getTextureForKey(GetName())) _SetState(LOADED);
}
