#include "game/particles/Particle.h"

#include "engine/render/Sprite.h"

Particle::Particle(engine::Vec2 position, engine::Vec2 velocity, engine::SpriteFrame* frame,
                   engine::Color3B color, float delay) {
    // A missing frame gives an empty sprite: nothing drawn, nothing dereferenced.
    sprite = frame ? engine::Sprite::createWithSpriteFrame(frame) : engine::Sprite::create();
    Reset(position, velocity, frame, color, delay);
}

void Particle::Reset(engine::Vec2 position, engine::Vec2 velocity, engine::SpriteFrame* frame,
                     engine::Color3B color, float delay) {
    velocityX = velocity.x;
    velocityY = velocity.y;
    time = delay;
    if (frame && !sprite->isFrameDisplayed(frame)) sprite->setSpriteFrame(frame);
    sprite->setColor(color);
    sprite->setPosition(position);
    sprite->setVisible(false);
}

void Particle::Update(float dt) {
    time += dt;
    const bool started = time > 0;
    sprite->setVisible(started);
    if (started) {
        const engine::Vec2& p = sprite->getPosition();
        sprite->setPosition(p.x + velocityX * dt, p.y + velocityY * dt);
    }
}
