/*
 * Builds the frame lists that `Animate` plays. Both create functions return autoreleased objects,
 * so a caller that keeps one must hold a reference.
 */
#include "engine/render/Animation.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    auto* f = new AnimationFrame();
    f->_frame = frame;
    f->_delayUnits = delayUnits;
    f->autorelease();
    return f;
}

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    // Each frame gets the default of one unit, so five frames at 0.1 seconds make a pass of 0.5
    // seconds.
    for (SpriteFrame* frame : frames)
        a->addSpriteFrame(frame);
    a->_delayPerUnit = delayPerUnit;
    a->_loops = loops;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    _frames.emplace_back(AnimationFrame::create(frame, delayUnits));
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    // Negative delays count as zero, as they do in `Animate::create`, so the total matches the
    // start fractions computed there: 1, -2 and 3 add up to 4.
    for (const auto& f : _frames)
        total += f->getDelayUnits() > 0 ? f->getDelayUnits() : 0;
    return total;
}

} // namespace engine
