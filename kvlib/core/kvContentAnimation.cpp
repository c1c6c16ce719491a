/*
 * Builds an animation by probing the sprite-frame cache for numbered names until one is missing,
 * then registers it in the animation cache. The sheets holding the frames must therefore be in the
 * cache before Load runs. Load works out the digit count and the numbering step, optionally
 * appends the frames in reverse, and sets the frame delay from the step.
 */
#include "kvlib/core/kvContentAnimation.h"

#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/SpriteFrameCache.h"

#include <cstdio>
#include <vector>

kvContentAnimation::kvContentAnimation(std::string name, float rate, bool flat, bool pingPong, bool keep)
    : kvContent(std::move(name), keep, 0), _rate(rate), _flat(flat), _pingPong(pingPong) {}

std::string kvContentAnimation::GetAnimationName() const {
    size_t slash = GetName().rfind('/');
    // Names ending in the same part share one cache key: "a/walk" and "b/walk" both give "walk".
    return slash == std::string::npos ? GetName() : GetName().substr(slash + 1);
}

std::string kvContentAnimation::_FrameName(int index) const {
    const std::string& name = GetName();
    char buffer[512];
    if (_flat) {
        // For "walk" and index 3 this gives "walk_0003.png", or "walk/walk_0003.png" when not
        // flat.
        std::snprintf(buffer, sizeof buffer, _threeDigits ? "%s_%03d.png" : "%s_%04d.png", name.c_str(), index);
    } else {
        std::snprintf(buffer, sizeof buffer, _threeDigits ? "%s/%s_%03d.png" : "%s/%s_%04d.png", name.c_str(),
                      name.c_str(), index);
    }
    return buffer;
}

void kvContentAnimation::Load() {
    _SetElapsed(0);
    _SetState(LOADED);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    // Probing past the last frame is how the end is found, so look up without logging.
    auto lookUp = [&](int index) { return frames.findSpriteFrame(_FrameName(index)); };

    std::vector<engine::SpriteFrame*> found;
    int index = 0, step = 1;
    while (true) {
        engine::SpriteFrame* frame = lookUp(index);
        if (!frame && index == 0) {
            if (_threeDigits) break;
            // Nothing under the four-digit name of frame 0, so the three-digit form is tried once
            // before giving up.
            _threeDigits = true;
            frame = lookUp(0);
        }
        if (frame) {
            found.push_back(frame);
            index += step;
            continue;
        }
        if (index != 1) break;
        // Index 1 missing: frames may be numbered 0, 2, 4... or 0, 4, 8...
        if (lookUp(2)) {
            // For frames 0, 2, 4 the miss at 1 leads here; the search goes on from 2 in twos and
            // ends at the miss at 6.
            index = step = 2;
            continue;
        }
        if (!lookUp(4) && !kvGame::_googleplay_instant) engine::log("only one frame? invalid");
        index = step = 4;
    }
    if (found.empty()) engine::log("no frames for this anim");
    // Frames 0 1 2 3 become 0 1 2 3 2 1; both ends are left out so that a loop does not show them
    // twice in a row. The size test also keeps size() - 2 from wrapping.
    if (_pingPong && found.size() >= 3)
        for (size_t i = found.size() - 2; i >= 1; --i) {
            engine::SpriteFrame* frame = found[i];
            found.push_back(frame);
        }

    engine::Animation* animation = engine::Animation::create();
    for (engine::SpriteFrame* frame : found) animation->addSpriteFrame(frame);
    // The delay grows with the step, so thinned-out frames keep the same overall speed: at rate 1,
    // step 2 shows each frame for 2/60 s. The rate must not be zero.
    animation->setDelayPerUnit(static_cast<float>(step) / (60.0f * _rate));
    engine::AnimationCache::getInstance().addAnimation(animation, GetAnimationName());
    _SetState(LOADED);
}

void kvContentAnimation::Unload() {
    kvContent::Unload();
    engine::AnimationCache::getInstance().removeAnimation(GetAnimationName());
}
