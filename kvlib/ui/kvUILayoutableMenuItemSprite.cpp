/*
 * Turns a button image name into one or two image nodes and makes a menu button of them, or gives
 * a living button new ones. The factory by name and UpdateSprites share one lookup, so a name
 * means the same in both. The layout is applied each time the button enters the scene, after the
 * base class has entered.
 */
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"

#include "engine/core/Log.h"
#include "engine/render/Animate.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Actions.h"

namespace {
// Gives null for a name the cache lacks, which is how a button comes to have no pressed image.
engine::Sprite* FrameSprite(const std::string& frameName) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    if (!cache.hasSpriteFrame(frameName)) return nullptr;
    return engine::Sprite::createWithSpriteFrame(cache.getSpriteFrameByName(frameName));
}
} // namespace

kvUILayoutableMenuItemSprite* kvUILayoutableMenuItemSprite::create(engine::Node* normalImage,
                                                                   engine::Node* selectedImage,
                                                                   Callback callback) {
    auto* item = new kvUILayoutableMenuItemSprite();
    if (!item->_Init(normalImage, selectedImage, std::move(callback))) {
        // Not yet autoreleased at this point, so the reference from new has to be given back by
        // hand.
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

kvUILayoutableMenuItemSprite*
kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(const std::string& name, Callback callback) {
    engine::Node* normal = nullptr;
    engine::Node* selected = nullptr;
    createSpritesFromSpriteFrameOrAnim(name, normal, selected);
    if (!normal) engine::log("no button image %s", name.c_str());
    return create(normal, selected, std::move(callback));
}

void kvUILayoutableMenuItemSprite::createSpritesFromSpriteFrameOrAnim(const std::string& name,
                                                                      engine::Node*& normalImage,
                                                                      engine::Node*& selectedImage) {
    normalImage = nullptr;
    selectedImage = nullptr;
    // Tested before the animation cache and anywhere in the name, so an animation whose name holds
    // ".png" is not reached.
    if (name.find(".png") != std::string::npos) {
        normalImage = FrameSprite(name);
        return;
    }
    if (engine::Animation* animation = engine::AnimationCache::getInstance().getAnimation(name)) {
        // The first frame is the picture the sprite starts with. An animation without frames still
        // gets an empty sprite, so the normal image is not null.
        engine::AnimationFrame* first = animation->getFrame(0);
        engine::Sprite* sprite =
            first ? engine::Sprite::createWithSpriteFrame(first->getSpriteFrame()) : engine::Sprite::create();
        if (engine::Animate* animate = engine::Animate::create(animation))
            sprite->runAction(engine::RepeatForever::create(animate));
        normalImage = sprite;
        return;
    }
    // The name "play" looks for "play.png" and "play_down.png"; either may be missing on its own.
    normalImage = FrameSprite(name + ".png");
    selectedImage = FrameSprite(name + "_down.png");
}

void kvUILayoutableMenuItemSprite::UpdateSprites(const std::string& name) {
    engine::Node* normal = nullptr;
    engine::Node* selected = nullptr;
    createSpritesFromSpriteFrameOrAnim(name, normal, selected);
    if (!normal) {
        engine::log("no button image %s", name.c_str());
        // Leaving before both setters keeps the former images when the new name has no picture.
        return;
    }
    setNormalImage(normal);
    setSelectedImage(selected);
}

void kvUILayoutableMenuItemSprite::onEnter() {
    kvMenuItemSprite::onEnter();
    _ApplyLayout();
}
