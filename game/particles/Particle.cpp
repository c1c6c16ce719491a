/*
 * Moves one bead in a straight line while its sprite stands on whole pixels. The constructor makes
 * the sprite and leaves the rest to Reset, which also restarts a used bead; Update then advances
 * the clock and the position. Rounding goes to the sprite alone, so it never builds up in x and y.
 */
#include "game/particles/Particle.h"

#include "engine/render/Sprite.h"

#include <cmath>

namespace {
// floor, without a libm call for the thousand beads a frame; far out, std::floor.
float Floor(float v) {
    // Negated so that NaN, which fails both comparisons, also skips the cast to int.
    if (!(v > -float(1 << 22) && v < float(1 << 22))) return std::floor(v);
    const float whole = static_cast<float>(static_cast<int>(v));
    // The cast cuts toward zero: -2.5 gives -2, which is above v, so the result is -3.
    return whole > v ? whole - 1.0f : whole;
}
} // namespace

Particle::Particle(engine::Vec2 position, engine::Vec2 velocity, const BeadFrame& frame,
                   engine::Color3B color, float delay) {
    // A missing frame gives an empty sprite: nothing drawn, nothing dereferenced.
    sprite = frame.frame ? engine::Sprite::createWithSpriteFrame(frame.frame) : engine::Sprite::create();
    Reset(position, velocity, frame, color, delay);
}

void Particle::Reset(engine::Vec2 position, engine::Vec2 velocity, const BeadFrame& frame,
                     engine::Color3B color, float delay) {
    x = position.x;
    y = position.y;
    velocityX = velocity.x;
    velocityY = velocity.y;
    frameOffset = frame.offset;
    time = delay;
    if (frame.frame && !sprite->isFrameDisplayed(frame.frame)) sprite->setSpriteFrame(frame.frame);
    sprite->setColor(color);
    sprite->setPosition(Floor(x) + frameOffset.x, Floor(y) + frameOffset.y);
    sprite->setVisible(false);
}

void Particle::Update(float dt) {
    time += dt;
    const bool started = time > 0;
    sprite->setVisible(started);
    if (started) {
        x += velocityX * dt;
        y += velocityY * dt;
        sprite->setPosition(Floor(x) + frameOffset.x, Floor(y) + frameOffset.y);
    }
}
