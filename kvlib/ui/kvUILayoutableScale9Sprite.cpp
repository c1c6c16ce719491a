/*
 * Builds stretched sprites from a frame, or from a frame name that is first looked up in the
 * cache, and applies the layout on each entry into the scene.
 */
#include "kvlib/ui/kvUILayoutableScale9Sprite.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"

kvUILayoutableScale9Sprite* kvUILayoutableScale9Sprite::createWithSpriteFrame(engine::SpriteFrame* frame,
                                                                              const engine::Rect& capInsets) {
    if (!frame) return nullptr;
    auto* sprite = new kvUILayoutableScale9Sprite();
    // Qualified because the one-argument setSpriteFrame of this class hides the base overload that
    // takes insets.
    sprite->engine::Scale9Sprite::setSpriteFrame(frame, capInsets);
    sprite->autorelease();
    return sprite;
}

kvUILayoutableScale9Sprite*
kvUILayoutableScale9Sprite::createWithSpriteFrameName(const std::string& frameName,
                                                      const engine::Rect& capInsets) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        engine::log("no sprite frame %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

void kvUILayoutableScale9Sprite::setSpriteFrame(engine::SpriteFrame* frame) {
    // Must be read before the frame changes, as the base setter may put another size in its place.
    engine::Size size = getContentSize();
    engine::Scale9Sprite::setSpriteFrame(frame);
    setContentSize(size);
}

void kvUILayoutableScale9Sprite::onEnter() {
    engine::Scale9Sprite::onEnter();
    _ApplyLayout();
}
