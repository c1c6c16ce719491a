#include "game/particles/Particles.h"

#include "game/canvas/PixelRenderer.h"
#include "game/dna/DNANode.h"

#include "kvlib/data/kvRandom.h"
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <array>

namespace {
float Unit(uint32_t r) {
    return static_cast<float>(r % 65536u) / 65535.0f;
}
} // namespace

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
    auto& cache = engine::SpriteFrameCache::getInstance();
    const std::array<engine::SpriteFrame*, 3> frames{cache.getSpriteFrameByName("circle3.png"),
                                                     cache.getSpriteFrameByName("circle5.png"),
                                                     cache.getSpriteFrameByName("circle7.png")};
    if (!frames[0] || !frames[1] || !frames[2]) engine::log("particles: missing bead frames");
    if (_particles.capacity() < static_cast<size_t>(MAX_PARTICLES)) _particles.reserve(MAX_PARTICLES);

    kvRandom& random = kvRandom::Global;
    for (int32_t i = 0; i < COUNT; ++i) {
        const uint32_t r1 = random.ExtractNumber(), r2 = random.ExtractNumber(), r3 = random.ExtractNumber();
        const uint32_t r4 = random.ExtractNumber(), r5 = random.ExtractNumber(), r6 = random.ExtractNumber();
        const uint32_t r7 = random.ExtractNumber();
        const engine::Vec2 position(static_cast<float>(48 + r1 % 32), -static_cast<float>(r2 % 10));
        const engine::Vec2 velocity((Unit(r3) - 0.5f) * 2.2f * 30.0f, (4.0f * Unit(r4) + 3.0f) * 30.0f);
        engine::SpriteFrame* frame = frames[r5 % 3];
        const engine::Color3B color = DNANode::Color(static_cast<ACTG>(r6 % 4), false);
        const float delay = -2.0f * Unit(r7);

        if (_particles.size() < static_cast<size_t>(MAX_PARTICLES)) {
            _particles.emplace_back(position, velocity, frame, color, delay);
            _node->addChild(_particles.back().sprite);
        } else {
            // Full: the oldest bead starts again, which keeps the count and reuses its sprite.
            _particles[_nextReuse].Reset(position, velocity, frame, color, delay);
            _nextReuse = (_nextReuse + 1) % _particles.size();
        }
    }
}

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
