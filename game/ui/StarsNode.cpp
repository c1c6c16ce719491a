/*
 * Builds a row of rating stars, filled from the left.
 */
#include "game/ui/StarsNode.h"

#include "game/play/StarRating.h"

#include "kvlib/ui/kvUILayoutableNode.h"

#include "engine/render/Sprite.h"

#include <string>

kvUILayoutableNode* StarsNode::Create(int32_t stars) {
    kvUILayoutableNode* node = kvUILayoutableNode::create(NAME);
    if (!node) return nullptr;
    const int32_t count = StarRating::MAX_STARS;
    // Gaps lie between stars only: three stars give 3 * 7 + 2 * 2 = 25 wide and 7 high.
    node->setContentSize({count * STAR_SIZE + (count - 1) * GAP, STAR_SIZE});
    for (int32_t i = 0; i < count; ++i) {
        engine::Sprite* star =
            engine::Sprite::createWithSpriteFrameName(i < stars ? "star.png" : "star_empty.png");
        // A missing frame leaves its slot empty; later stars keep their places.
        if (!star) continue;
        star->setName(i < stars ? WON : EMPTY);
        star->setAnchorPoint({0, 0});
        star->setPosition(static_cast<float>(i) * (STAR_SIZE + GAP), 0);
        node->addChild(star);
    }
    return node;
}
