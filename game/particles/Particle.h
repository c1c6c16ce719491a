#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

#include <string>

namespace engine {
class Sprite;
class SpriteFrame;
} // namespace engine

// One bead of the win fountain: a sprite moving in a straight line once its start delay is over.
struct Particle {
    // The sprite is autoreleased: the caller adds it to the scene, which owns it.
    Particle(engine::Vec2 position, engine::Vec2 velocity, engine::SpriteFrame* frame, engine::Color3B color,
             float delay);

    // Gives an existing bead a new start, keeping its sprite.
    void Reset(engine::Vec2 position, engine::Vec2 velocity, engine::SpriteFrame* frame,
               engine::Color3B color, float delay);
    void Update(float dt);

    float velocityX = 0;
    float velocityY = 0;
    engine::Sprite* sprite = nullptr;
    // Negative while waiting to start.
    float time = 0;
};
