#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

#include <string>

namespace engine {
class Sprite;
class SpriteFrame;
} // namespace engine

// A bead's picture: its frame cut down to the texels that show, and where that part lies in the
// whole frame (whole pixels, x right, y up). The clear margin drew nothing; now it costs nothing.
struct BeadFrame {
    engine::SpriteFrame* frame = nullptr;
    engine::Vec2 offset;
};

// One bead of the win fountain: a sprite moving in a straight line once its start delay is over.
// The bead keeps its exact position (of its whole frame); its sprite stands on the whole pixel below
// it, where the canvas would draw it anyway, so the canvas has nothing to snap and put back for a
// thousand beads a frame.
struct Particle {
    // The sprite is autoreleased: the caller adds it to the scene, which owns it.
    Particle(engine::Vec2 position, engine::Vec2 velocity, const BeadFrame& frame, engine::Color3B color,
             float delay);

    // Gives an existing bead a new start, keeping its sprite.
    void Reset(engine::Vec2 position, engine::Vec2 velocity, const BeadFrame& frame, engine::Color3B color,
               float delay);
    void Update(float dt);

    float x = 0;
    float y = 0;
    float velocityX = 0;
    float velocityY = 0;
    engine::Vec2 frameOffset;
    engine::Sprite* sprite = nullptr;
    // Negative while waiting to start.
    float time = 0;
};
