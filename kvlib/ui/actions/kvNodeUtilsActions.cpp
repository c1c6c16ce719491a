/*
 * Builds looping actions, nine-slice strips cut from a sprite frame, and sprites filled with
 * generated pixels. CreateBlinkAction supplies two fades to CreateLoopAction, which tweens them,
 * chains them with pauses and wraps the sequence in a repeat; CreateInstantBlinkAction composes
 * its own sequence. The actions are only returned, and the caller has to run them.
 */
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Actions.h"

#include <cstdlib>
#include <vector>

engine::Action* kvNodeUtils::CreateLoopAction(engine::ActionInterval* first, engine::ActionInterval* second,
                                              float firstPause, float secondPause, kvTweenType tween,
                                              int repeat) {
    engine::ActionInterval* tweenedFirst = kvTween::Tween(first, tween);
    engine::ActionInterval* tweenedSecond = kvTween::Tween(second, tween);
    engine::DelayTime* firstDelay = engine::DelayTime::create(firstPause);
    engine::DelayTime* secondDelay = engine::DelayTime::create(secondPause);
    if (!tweenedFirst || !tweenedSecond || !firstDelay || !secondDelay) {
        return nullptr;
    }
    engine::Sequence* sequence =
        engine::Sequence::create({tweenedFirst, firstDelay, tweenedSecond, secondDelay});
    if (!sequence) {
        return nullptr;
    }
    // Only a negative count means forever; 0 is passed on to Repeat as a count of zero.
    if (repeat < 0) {
        return engine::RepeatForever::create(sequence);
    }
    return engine::Repeat::create(sequence, static_cast<unsigned>(repeat));
}

engine::Action* kvNodeUtils::CreateBlinkAction(kvTweenType tween, float firstDuration, float secondDuration,
                                               float firstPause, float secondPause, uint8_t firstOpacity,
                                               uint8_t secondOpacity, int repeat) {
    // The first fade leads to secondOpacity and the second back to firstOpacity, so the target is
    // expected to start at firstOpacity. With 255 and 0 it fades out, stays at 0 for firstPause,
    // fades in and stays at 255 for secondPause.
    return CreateLoopAction(engine::FadeTo::create(firstDuration, secondOpacity),
                            engine::FadeTo::create(secondDuration, firstOpacity), firstPause, secondPause,
                            tween, repeat);
}

engine::Action* kvNodeUtils::CreateInstantBlinkAction(float hiddenTime, float shownTime) {
    engine::DelayTime* hidden = engine::DelayTime::create(hiddenTime);
    engine::DelayTime* shown = engine::DelayTime::create(shownTime);
    if (!hidden || !shown) {
        return nullptr;
    }
    // Each round begins hidden: with 0.2 and 0.8 the target vanishes at once, returns after 0.2
    // and stays for 0.8.
    engine::Sequence* sequence =
        engine::Sequence::create({engine::Hide::create(), hidden, engine::Show::create(), shown});
    return sequence ? engine::RepeatForever::create(sequence) : nullptr;
}

engine::Scale9Sprite* kvNodeUtils::GenSubScale9Sprite(engine::SpriteFrame* frame, const engine::Rect& insets,
                                                      kvUIPosition position) {
    if (!frame) {
        return nullptr;
    }
    // Works on a clone, since changing the rectangle of the frame passed in would alter it for its
    // other users.
    engine::SpriteFrame* strip = frame->clone();
    const engine::Rect& r = frame->getRect();
    engine::Rect rect = r;
    engine::Rect stripInsets = insets;
    // For a frame 40 rows high with insets starting at 10 and 20 high, TOP takes rows 0 to 9,
    // MIDDLE 10 to 29 and BOTTOM 30 to 39. The strip's insets are relative to its band, so in
    // MIDDLE the centre spans the full height, and in TOP and BOTTOM it has no height.
    switch (position) {
    case TOP:
        rect = engine::Rect(r.origin.x, r.origin.y, r.size.width, insets.origin.y);
        stripInsets = engine::Rect(insets.origin.x, insets.origin.y, insets.size.width, 0);
        break;
    case MIDDLE:
        rect = engine::Rect(r.origin.x, r.origin.y + insets.origin.y, r.size.width, insets.size.height);
        stripInsets = engine::Rect(insets.origin.x, 0, insets.size.width, insets.size.height);
        break;
    case BOTTOM:
        rect = engine::Rect(r.origin.x, r.origin.y + insets.origin.y + insets.size.height, r.size.width,
                            r.size.height - insets.origin.y - insets.size.height);
        stripInsets = engine::Rect(insets.origin.x, 0, insets.size.width, 0);
        break;
    // Any other position keeps the whole frame and the full insets, giving an ordinary nine-slice.
    default:
        engine::log("unknown kvUIPostion in getsubspriteframe");
        break;
    }
    strip->setRect(rect);
    strip->setOriginalSize(rect.size);
    return engine::Scale9Sprite::createWithSpriteFrame(strip, stripInsets);
}

engine::Sprite* kvNodeUtils::CreateBlankSprite(int width, int height, const engine::Color4B& color,
                                               engine::Node* parent) {
    if (width % 2 != 0 || height % 2 != 0) {
        engine::log("coords should be HD, multiple of 2");
    }
    // Odd sizes are logged above but still built. Zero and negative ones must end here, before the
    // conversion to size_t below would turn a negative size into a huge one.
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto towardsMiddle = [](uint8_t channel) {
        // Splitting at 128 keeps the sum within a byte: 127 becomes 172 and 128 becomes 83, so
        // neither branch wraps around.
        return static_cast<uint8_t>(channel < 128 ? channel + 45 : channel - 45);
    };
    const uint8_t plain[4] = {color.r, color.g, color.b, color.a};
    const uint8_t variant[4] = {towardsMiddle(color.r), towardsMiddle(color.g), towardsMiddle(color.b),
                                color.a};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Chosen once per pixel, so its four channels come from the same colour. std::rand is
        // shared by the whole program, so the pattern depends on its seed and on earlier calls.
        const uint8_t* source = (std::rand() & 1) ? variant : plain;
        for (size_t c = 0; c < 4; ++c) {
            pixels[i + c] = source[c];
        }
    }
    engine::Texture2D* texture = engine::Texture2D::createWithRGBA(pixels.data(), width, height);
    if (!texture) {
        return nullptr;
    }
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    if (sprite && parent) {
        parent->addChild(sprite);
    }
    return sprite;
}
