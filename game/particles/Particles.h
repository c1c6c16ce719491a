#pragma once

#include "game/particles/Particle.h"

#include "kvlib/core/kvManager.h"

#include "engine/core/Ref.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class Node;
class SpriteFrame;
} // namespace engine

// The fountain of letter-coloured beads rising from the bottom of the canvas when a level is won.
// Beads fly straight up and out; Stop clears them at the next level load.
class Particles : public kvManager {
  public:
    static constexpr int32_t COUNT = 1200;
    // Beads in flight never exceed this: a second start reuses the oldest beads' sprites.
    static constexpr int32_t MAX_PARTICLES = 1200;
    // Above the game's menus (11), below popups (100).
    static constexpr int Z_ORDER = 12;

    Particles() = default;
    ~Particles() override;
    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    void Start();
    void Stop();

    engine::Node* GetNode() const { return _node.get(); }
    const std::vector<Particle>& GetParticles() const { return _particles; }

  private:
    // The three bead pictures, trimmed (made once from the sheet's frames, again if those change).
    void _TrimFrames();

    engine::RefPtr<engine::Node> _node;
    // Held, so that a frame told apart by its address stays the one it was.
    std::array<engine::RefPtr<engine::SpriteFrame>, 3> _sheetFrames;
    std::array<engine::RefPtr<engine::SpriteFrame>, 3> _trimmed;
    std::array<BeadFrame, 3> _beadFrames{};
    std::vector<Particle> _particles;
    // Where the next start begins reusing beads once the cap is reached.
    size_t _nextReuse = 0;
};
