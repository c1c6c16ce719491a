#pragma once

#include "kvlib/ui/kvUILayoutable.h"

#include "engine/render/Sprite.h"

#include <string>

// A sprite placed by layouts.
class kvUILayoutableSprite : public engine::Sprite, public kvUILayoutable {
  public:
    // All autoreleased; null (logged) when the image or frame is missing.
    static kvUILayoutableSprite* create(const std::string& imageFile);
    static kvUILayoutableSprite* createWithTexture(engine::Texture2D* texture);
    static kvUILayoutableSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    static kvUILayoutableSprite* createWithSpriteFrameName(const std::string& frameName);

    engine::Node* GetNode() override { return this; }
    void onEnter() override;

  protected:
    kvUILayoutableSprite() = default;
};
