#pragma once

#include "kvlib/ui/kvUILayoutable.h"

#include "engine/render/Scale9Sprite.h"

#include <string>

// A nine-slice sprite placed by layouts.
class kvUILayoutableScale9Sprite : public engine::Scale9Sprite, public kvUILayoutable {
  public:
    // Autoreleased; null (logged) when the frame is missing.
    static kvUILayoutableScale9Sprite* createWithSpriteFrame(engine::SpriteFrame* frame,
                                                             const engine::Rect& capInsets);
    static kvUILayoutableScale9Sprite* createWithSpriteFrameName(const std::string& frameName,
                                                                 const engine::Rect& capInsets);

    // Changes the picture but keeps the size the sprite is stretched to.
    void setSpriteFrame(engine::SpriteFrame* frame);

    engine::Node* GetNode() override { return this; }
    void onEnter() override;

  protected:
    kvUILayoutableScale9Sprite() = default;
};
