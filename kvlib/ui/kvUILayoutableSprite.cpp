/*
 * Makes sprites from a file, a texture, a frame or a frame name. The file and the frame name are
 * looked up in their caches and then handed to the texture or frame factory, which builds the
 * sprite. The layout is applied on each entry into the scene.
 */
#include "kvlib/ui/kvUILayoutableSprite.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

kvUILayoutableSprite* kvUILayoutableSprite::create(const std::string& imageFile) {
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(imageFile);
    if (!texture) {
        engine::log("no image %s", imageFile.c_str());
        return nullptr;
    }
    return createWithTexture(texture);
}

kvUILayoutableSprite* kvUILayoutableSprite::createWithTexture(engine::Texture2D* texture) {
    // Refused without a log; create has already logged the file name when the load failed.
    if (!texture) return nullptr;
    auto* sprite = new kvUILayoutableSprite();
    sprite->setTexture(texture);
    sprite->autorelease();
    return sprite;
}

kvUILayoutableSprite* kvUILayoutableSprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* sprite = new kvUILayoutableSprite();
    sprite->setSpriteFrame(frame);
    sprite->autorelease();
    return sprite;
}

kvUILayoutableSprite* kvUILayoutableSprite::createWithSpriteFrameName(const std::string& frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        engine::log("no sprite frame %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

void kvUILayoutableSprite::onEnter() {
    // The base class enters first, so the layout works on a node whose own entry is done.
    engine::Sprite::onEnter();
    _ApplyLayout();
}
