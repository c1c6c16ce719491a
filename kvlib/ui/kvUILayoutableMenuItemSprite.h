#pragma once

#include "kvlib/ui/kvMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutable.h"

#include <string>

// The framework's button placed by layouts.
class kvUILayoutableMenuItemSprite : public kvMenuItemSprite, public kvUILayoutable {
  public:
    // Autoreleased; null without a normal image.
    static kvUILayoutableMenuItemSprite* create(engine::Node* normalImage, engine::Node* selectedImage,
                                                Callback callback);
    // Images by the button image rule (see createSpritesFromSpriteFrameOrAnim).
    static kvUILayoutableMenuItemSprite* createWithSpriteFrameOrAnim(const std::string& name,
                                                                     Callback callback);

    // A name holding ".png" is one frame with no pressed image; a name in the animation cache is
    // a sprite running that animation forever; otherwise the frames name + ".png" and
    // name + "_down.png". Missing frames give null images.
    static void createSpritesFromSpriteFrameOrAnim(const std::string& name, engine::Node*& normalImage,
                                                   engine::Node*& selectedImage);

    // Replaces both images by the same rule.
    void UpdateSprites(const std::string& name);

    engine::Node* GetNode() override { return this; }
    void onEnter() override;

    // Hit margin in points that the canvas's touch routing adds on every side.
    int touchMargin = 1;

  protected:
    kvUILayoutableMenuItemSprite() = default;
};
