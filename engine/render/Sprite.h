#pragma once

#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

// A node showing one sprite frame. Anchored at its centre; its content size is the frame's
// untrimmed size, trimmed frames drawn at their offset. Flips mirror the picture inside the
// content box. Colour tints the texels; opacity does not cascade to children.
class Sprite : public Node {
  public:
    // All autoreleased. The frame-name and file versions return null (and log) when missing.
    static Sprite* create();
    static Sprite* create(const std::string& imageFile);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    // Resets the content size to the frame's untrimmed size. Null clears the picture.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // False (frame unchanged, logged) when the cache has no such frame.
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }
    // Whether the sprite shows exactly this frame (same object).
    bool isFrameDisplayed(const SpriteFrame* frame) const { return _frame.get() == frame; }

    // The whole texture, untrimmed.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _frame ? _frame->getTexture() : nullptr; }
    // Shows `rect` of the current texture, untrimmed; content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect, bool rotated = false);
    Rect getTextureRect() const { return _frame ? _frame->getRect() : Rect(); }
    bool isTextureRectRotated() const { return _frame && _frame->isRotated(); }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Sprite();

    // Node space to target pixels with the flips applied.
    AffineTransform flippedTransform(const AffineTransform& nodeToWorld) const;

  private:
    RefPtr<SpriteFrame> _frame;
    bool _flippedX = false, _flippedY = false;
};

} // namespace engine
