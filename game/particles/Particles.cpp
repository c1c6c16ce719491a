/*
 * Runs the fountain of beads shown for a won level. Start draws seven random numbers for each bead
 * and either adds a bead or restarts an old one; Update moves them all, and Stop takes them away.
 * The pictures are cut to their visible texels at Start and kept until the sheet's frames change.
 * Install must come before Start, which does nothing without the node.
 */
#include "game/particles/Particles.h"

#include "game/canvas/PixelRenderer.h"
#include "game/dna/DNANode.h"

#include "kvlib/data/kvRandom.h"
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <array>

namespace {
// Uses the low 16 bits, and both ends can occur: 0 gives 0 and 65535 gives 1.
float Unit(uint32_t r) {
    return static_cast<float>(r % 65536u) / 65535.0f;
}

// The smallest part of an upright, untrimmed frame holding every texel that is not clear, and where
// it lies in the frame (pixels, y up); the frame itself when it cannot be cut.
BeadFrame Trim(engine::SpriteFrame* frame, engine::RefPtr<engine::SpriteFrame>& keep) {
    // A rotated or already trimmed frame would need other arithmetic to find its texels, so it is
    // used whole.
    if (!frame || !frame->getTexture() || frame->isRotated() || frame->getOffset() != engine::Vec2() ||
        frame->getOriginalSize() != frame->getRect().size)
        return {frame, {}};
    const engine::Rect& rect = frame->getRect();
    const engine::Texture2D& texture = *frame->getTexture();
    const int left = static_cast<int>(rect.origin.x), top = static_cast<int>(rect.origin.y);
    const int width = static_cast<int>(rect.size.width), height = static_cast<int>(rect.size.height);
    // The texels are read by whole index, so a rectangle with fractions or one reaching past the
    // texture is not cut.
    if (static_cast<float>(left) != rect.origin.x || static_cast<float>(top) != rect.origin.y ||
        static_cast<float>(width) != rect.size.width || static_cast<float>(height) != rect.size.height ||
        left < 0 || top < 0 || left + width > texture.getPixelsWide() ||
        top + height > texture.getPixelsHigh())
        return {frame, {}};
    // The box starts inside out and grows with each visible texel. x1 and y1 lie one past the last
    // one, so x1 - x0 is the width.
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (texture.texel(left + x, top + y) >> 24) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    // With no visible texel x0 is still width and x1 still 0, and the frame is kept whole.
    if (x1 <= x0 || (x0 == 0 && y0 == 0 && x1 == width && y1 == height)) return {frame, {}};
    keep = engine::SpriteFrame::create(
        frame->getTexture(), engine::Rect(static_cast<float>(left + x0), static_cast<float>(top + y0),
                                          static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)));
    // Rows count down from the top but the offset counts up from the bottom: in a frame 7 high
    // whose last visible row is 5, y1 is 6 and the offset 1.
    return {keep.get(), engine::Vec2(static_cast<float>(x0), static_cast<float>(height - y1))};
}
} // namespace

void Particles::_TrimFrames() {
    auto& cache = engine::SpriteFrameCache::getInstance();
    const std::array<engine::SpriteFrame*, 3> frames{cache.getSpriteFrameByName("circle3.png"),
                                                     cache.getSpriteFrameByName("circle5.png"),
                                                     cache.getSpriteFrameByName("circle7.png")};
    if (!frames[0] || !frames[1] || !frames[2]) engine::log("particles: missing bead frames");
    bool same = true;
    // A missing frame never counts as the same, so the next Start looks for it again.
    for (size_t i = 0; i < frames.size(); ++i)
        same = same && _sheetFrames[i].get() == frames[i] && frames[i];
    if (same) return;
    for (size_t i = 0; i < frames.size(); ++i) {
        _sheetFrames[i] = frames[i];
        _beadFrames[i] = Trim(frames[i], _trimmed[i]);
    }
}

Particles::~Particles() {
    if (_node) _node->removeFromParent();
}

void Particles::Install() {
    _node = kvNodeUtils::Node("particles");
    if (PixelRenderer* renderer = PixelRenderer::Get()) {
        renderer->addChild(_node.get(), Z_ORDER);
    } else {
        engine::log("particles without a pixel renderer");
    }
}

void Particles::Uninstall() {
    if (_node) _node->removeFromParent();
}

void Particles::Start() {
    if (!_node) return;
    _TrimFrames();
    if (_particles.capacity() < static_cast<size_t>(MAX_PARTICLES)) _particles.reserve(MAX_PARTICLES);

    kvRandom& random = kvRandom::Global;
    for (int32_t i = 0; i < COUNT; ++i) {
        // Drawn in separate declarations, which fixes their order; as arguments of one call they
        // could be drawn in any order.
        const uint32_t r1 = random.ExtractNumber(), r2 = random.ExtractNumber(), r3 = random.ExtractNumber();
        const uint32_t r4 = random.ExtractNumber(), r5 = random.ExtractNumber(), r6 = random.ExtractNumber();
        const uint32_t r7 = random.ExtractNumber();
        // x runs from 48 to 79 and y from 0 down to -9.
        const engine::Vec2 position(static_cast<float>(48 + r1 % 32), -static_cast<float>(r2 % 10));
        // Pixels per second: -33 to 33 sideways and 90 to 210 upward.
        const engine::Vec2 velocity((Unit(r3) - 0.5f) * 2.2f * 30.0f, (4.0f * Unit(r4) + 3.0f) * 30.0f);
        const BeadFrame& frame = _beadFrames[r5 % 3];
        const engine::Color3B color = DNANode::Color(static_cast<ACTG>(r6 % 4), false);
        // Spreads the starts over two seconds, since a bead waits until its time rises above 0.
        const float delay = -2.0f * Unit(r7);

        if (_particles.size() < static_cast<size_t>(MAX_PARTICLES)) {
            _particles.emplace_back(position, velocity, frame, color, delay);
            _node->addChild(_particles.back().sprite);
        } else {
            // Full: the oldest bead starts again, which keeps the count and reuses its sprite.
            _particles[_nextReuse].Reset(position, velocity, frame, color, delay);
            // COUNT equals MAX_PARTICLES, so a second Start goes round the whole vector once and
            // ends at the index it began with.
            _nextReuse = (_nextReuse + 1) % _particles.size();
        }
    }
}

// The sprites leave the scene before the beads are cleared, because the beads hold the pointers
// needed to find them.
void Particles::Stop() {
    for (Particle& particle : _particles)
        particle.sprite->removeFromParent();
    _particles.clear();
    _nextReuse = 0;
}

void Particles::Update(float dt) {
    for (Particle& particle : _particles)
        particle.Update(dt);
}
