/*
 * Makes one sprite follow the frame index of another sprite's tagged action. Both step and update
 * lead to _Sync, which finds the action, unwraps a repeat, reads the index and takes the frame at
 * that index from its own animation. If any link of that chain is absent, the target is left as it
 * is.
 */
#include "kvlib/ui/actions/kvAnimateSync.h"

#include "engine/core/Log.h"
#include "engine/render/Animate.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionEase.h"

kvAnimateSync* kvAnimateSync::create(engine::Sprite* source, int tag, engine::Animation* animation) {
    if (!source || !animation) {
        engine::log("kvAnimateSync needs a source sprite and an animation");
        return nullptr;
    }
    auto* action = new kvAnimateSync();
    action->_source = source;
    action->_actionTag = tag;
    action->_animation = animation;
    action->autorelease();
    return action;
}

void kvAnimateSync::startWithTarget(engine::Node* target) {
    Action::startWithTarget(target);
    if (target) {
        target->setVisible(false);
    }
}

void kvAnimateSync::step(float) {
    _Sync();
}

void kvAnimateSync::update(float) {
    _Sync();
}

void kvAnimateSync::_Sync() {
    auto* target = dynamic_cast<engine::Sprite*>(_target);
    if (!target || !_source || !_animation) {
        return;
    }
    // Looked up on every call, so the source may replace its action under the same tag and the
    // target follows the new one.
    engine::Action* running = _source->getActionByTag(_actionTag);
    if (!running) {
        return;
    }
    // The source normally runs a repeat-forever around the animation; a bare one works too.
    engine::Action* inner = running;
    if (auto* forever = dynamic_cast<engine::RepeatForever*>(running)) {
        inner = forever->getInnerAction();
    } else if (auto* repeat = dynamic_cast<engine::Repeat*>(running)) {
        inner = repeat->getInnerAction();
    }
    auto* animate = dynamic_cast<engine::Animate*>(inner);
    if (!animate || !animate->getAnimation()) {
        return;
    }
    // A mismatch is only logged. With 8 frames in the source and 5 here, indices 0 to 4 are copied
    // and 5 to 7 leave the target on its last frame.
    if (animate->getAnimation()->getFrameCount() != _animation->getFrameCount()) {
        engine::log("invalid number of frames between anims");
    }
    // The source may be on a frame this animation does not have (fewer frames, or -1 before
    // its first update): show nothing new rather than read past the end.
    int index = animate->getCurrentFrameIndex();
    engine::AnimationFrame* frame = index >= 0 ? _animation->getFrame(static_cast<size_t>(index)) : nullptr;
    if (!frame) {
        return;
    }
    target->setVisible(true);
    target->setSpriteFrame(frame->getSpriteFrame());
}

void kvAnimateSync::stop() {
    // Once these are released _Sync returns early, so a stopped instance cannot be started again;
    // create a new one.
    _animation.reset();
    _source.reset();
    Action::stop();
}
