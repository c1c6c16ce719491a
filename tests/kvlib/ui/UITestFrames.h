#pragma once

#include "engine/render/Animation.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <string>
#include <vector>

namespace uitest {

// A plain w x h frame registered under `name` in the sprite-frame cache.
inline engine::SpriteFrame* AddFrame(const std::string& name, int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 255);
    engine::Texture2D* texture = engine::Texture2D::createWithRGBA(rgba.data(), w, h);
    engine::SpriteFrame* frame =
        engine::SpriteFrame::create(texture, {0, 0, static_cast<float>(w), static_cast<float>(h)});
    engine::SpriteFrameCache::getInstance().addSpriteFrame(frame, name);
    return frame;
}

// An animation of `count` frames of w x h registered under `name`.
inline engine::Animation* AddAnimation(const std::string& name, int count, int w, int h) {
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(AddFrame(name + "_" + std::to_string(i) + ".png", w, h));
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, 0.1f);
    engine::AnimationCache::getInstance().addAnimation(animation, name);
    return animation;
}

} // namespace uitest
