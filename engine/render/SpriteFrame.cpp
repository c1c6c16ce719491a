/*
 * Builds autoreleased frames that hold a reference to their texture, and converts the centre-based
 * trim offset into a rectangle.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, {}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->_texture = texture;
    frame->_rect = rect;
    frame->_rotated = rotated;
    frame->_offset = offset;
    frame->_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::clone() const {
    // The copy shares the texture, but setters called on one frame leave the other unchanged.
    return create(_texture.get(), _rect, _rotated, _offset, _originalSize);
}

Rect SpriteFrame::getTrimmedRectInOriginal() const {
    // Original width 100, trimmed width 60 and offset 5 give x = 20 + 5 = 25.
    return {(_originalSize.width - _rect.size.width) / 2 + _offset.x,
            (_originalSize.height - _rect.size.height) / 2 + _offset.y, _rect.size.width, _rect.size.height};
}

} // namespace engine
