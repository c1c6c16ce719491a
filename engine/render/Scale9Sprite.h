#pragma once

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

// A frame cut into three columns and three rows by cap insets, drawn at any content size: corners
// keep their size, edge bands stretch along one axis, the centre along both. Insets (x, y, width,
// height) are in the frame's untrimmed size measured from its TOP-left with y downwards: the left
// column is x wide, the top row y high, the centre width x height. Bands may be empty. Below the
// corners' total size the fixed bands shrink proportionally (the centre then vanishes).
// Anchored at its centre; cascades opacity and colour.
class Scale9Sprite : public Node {
  public:
    // Autoreleased; null for a null frame or a missing frame name (logged).
    static Scale9Sprite* create();
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets);

    // Resets the content size to the new frame's untrimmed size and keeps the insets (clamped).
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }

    // Clamped into the frame's untrimmed size.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _insets; }
    Size getOriginalSize() const { return _frame ? _frame->getOriginalSize() : Size(); }

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Scale9Sprite();

  private:
    RefPtr<SpriteFrame> _frame;
    Rect _insets;
};

} // namespace engine
