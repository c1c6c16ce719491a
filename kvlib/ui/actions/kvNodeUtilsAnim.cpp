/*
 * Builds a sprite that starts on the first frame of a cached animation and plays it in a loop or
 * once. The trailing delay is joined to the animation first, so it is part of each loop round; the
 * one-shot path then adds the leading delay and the removal around it.
 */
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Animate.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Actions.h"

#include <vector>

engine::Sprite* kvNodeUtils::CreateSpriteWithAnim(const std::string& animationName, float delayBefore,
                                                  float delayAfter, bool loop, bool removeAtEnd) {
    engine::Animation* animation = engine::AnimationCache::getInstance().getAnimation(animationName);
    if (!animation) {
        engine::log("can't find anim %s", animationName.c_str());
        return nullptr;
    }
    engine::AnimationFrame* first = animation->getFrame(0);
    engine::Sprite* sprite =
        first ? engine::Sprite::createWithSpriteFrame(first->getSpriteFrame()) : engine::Sprite::create();
    if (!sprite) {
        return nullptr;
    }
    engine::ActionInterval* base = engine::Animate::create(animation);
    if (base && delayAfter != 0) {
        base = engine::Sequence::create({base, engine::DelayTime::create(delayAfter)});
    }
    // Without a playable action the still sprite is returned rather than null.
    if (!base) {
        return sprite;
    }
    // Returns before the steps below, so delayBefore and removeAtEnd have no effect on a looping
    // sprite.
    if (loop) {
        sprite->runAction(engine::RepeatForever::create(base));
        return sprite;
    }
    std::vector<engine::FiniteTimeAction*> steps;
    if (delayBefore != 0) {
        // The sprite already carries its first frame and would show it during the delay; Show
        // reverses this just before the animation.
        sprite->setVisible(false);
        steps.push_back(engine::DelayTime::create(delayBefore));
        steps.push_back(engine::Show::create());
    }
    steps.push_back(base);
    if (removeAtEnd) {
        steps.push_back(engine::RemoveSelf::create());
    }
    if (engine::Sequence* sequence = engine::Sequence::create(steps)) {
        sprite->runAction(sequence);
    }
    return sprite;
}
