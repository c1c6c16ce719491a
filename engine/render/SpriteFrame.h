#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

// A picture inside a texture: its texel rectangle (origin top-left, y down, size of the picture as
// shown), whether it is stored a quarter turn clockwise, and, for pictures trimmed by the sheet
// tool, the untrimmed size and the offset of the trimmed centre from the untrimmed centre (y up).
class SpriteFrame : public Ref {
  public:
    // Autoreleased. The untrimmed size defaults to the rectangle's size.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // A new autoreleased frame with the same values.
    SpriteFrame* clone() const;

    Texture2D* getTexture() const { return _texture.get(); }
    void setTexture(Texture2D* texture) { _texture = texture; }
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect) { _rect = rect; }
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }

    // Where the trimmed picture sits in the untrimmed one (y up, origin bottom-left).
    Rect getTrimmedRectInOriginal() const;

  private:
    SpriteFrame() = default;

    RefPtr<Texture2D> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

} // namespace engine
