/*
 * Builds the row of steps, the first `lit` of them on.
 */
#include "game/ui/DailySteps.h"

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

engine::Node* DailySteps::Create(int32_t lit) {
    engine::Node* node = engine::Node::create();
    node->setName(NAME);
    node->setContentSize({WIDTH, STEP});
    for (int32_t i = 0; i < STEPS; ++i) {
        const bool on = i < lit;
        engine::Sprite* step =
            engine::Sprite::createWithSpriteFrameName(on ? "daily_step_on.png" : "daily_step_off.png");
        if (!step) continue;
        step->setName(on ? "on" : "off");
        step->setAnchorPoint({0, 0});
        // Placed by index, every 3 pixels: the last starts at 18 and ends at 20, which is WIDTH. A
        // step without its sprite leaves a hole.
        step->setPosition(static_cast<float>(i) * (STEP + GAP), 0);
        node->addChild(step);
    }
    return node;
}
