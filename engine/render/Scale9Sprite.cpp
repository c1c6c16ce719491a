/*
 * Draws a frame as a three by three grid whose outer bands hold their size while the middle ones
 * stretch. Insets are clamped to the frame when they are set, and draw derives everything else
 * from them on each call: source edges from the frame's untrimmed size, destination edges from the
 * content size. The frame must therefore be in place before insets are given, as setSpriteFrame
 * arranges.
 */
#include "engine/render/Scale9Sprite.h"

#include "engine/core/Log.h"
#include "engine/render/FrameSlice.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>

namespace engine {

namespace {

// Splits a length into (first, middle, last) for one axis: the fixed bands keep their size while
// they fit, and shrink in proportion when they do not.
void splitAxis(float total, float first, float last, float out[3]) {
    const float fixed = first + last;
    if (total >= fixed) {
        out[0] = first;
        out[1] = total - fixed;
        out[2] = last;
    } else if (fixed > 0) {
        // With total 30, first 20 and last 40, k is 0.5 and the bands become 10, 0 and 20. A
        // negative total counts as zero.
        const float k = std::max(total, 0.0f) / fixed;
        out[0] = first * k;
        out[1] = 0;
        out[2] = last * k;
    } else {
        // Reached when there are no fixed bands and the length is negative; dividing by fixed
        // would fail here.
        out[0] = out[1] = out[2] = 0;
    }
}

} // namespace

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new Scale9Sprite();
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    Scale9Sprite* sprite = create();
    sprite->setSpriteFrame(frame, capInsets);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no frame %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    setSpriteFrame(frame, _insets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // Assigned before the insets, which are clamped against the size of the new frame.
    _frame = frame;
    setCapInsets(capInsets);
    // Replaces a size the caller set earlier, so a custom size has to be set after the frame.
    setContentSize(getOriginalSize());
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    const Size size = getOriginalSize();
    const float x = std::clamp(capInsets.origin.x, 0.0f, size.width);
    const float y = std::clamp(capInsets.origin.y, 0.0f, size.height);
    // The room left after x limits the width: in a frame 100 wide, x 30 and width 90 give 70, so
    // the right band never turns negative.
    const float w = std::clamp(capInsets.size.width, 0.0f, size.width - x);
    const float h = std::clamp(capInsets.size.height, 0.0f, size.height - y);
    // capInsets may refer to _insets itself, as it does from the one-argument setSpriteFrame, so
    // all four values are worked out before this assignment.
    _insets = Rect(x, y, w, h);
}

void Scale9Sprite::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (!_frame) return;
    const Size original = getOriginalSize();
    // Source bands in picture units, bottom to top (y up) and left to right.
    const float left = _insets.origin.x, centreW = _insets.size.width,
                right = original.width - left - centreW;
    // Insets count down from the top while the bands run upwards: height 50 with y 10 and centre
    // 25 leaves bottom 15, so srcY is 0, 15, 40, 50.
    const float top = _insets.origin.y, centreH = _insets.size.height,
                bottom = original.height - top - centreH;
    const float srcX[4] = {0, left, left + centreW, original.width};
    const float srcY[4] = {0, bottom, bottom + centreH, original.height};

    float cols[3], rows[3];
    splitAxis(_contentSize.width, left, right, cols);
    splitAxis(_contentSize.height, bottom, top, rows);
    const float dstX[4] = {0, cols[0], cols[0] + cols[1], cols[0] + cols[1] + cols[2]};
    const float dstY[4] = {0, rows[0], rows[0] + rows[1], rows[0] + rows[1] + rows[2]};

    const Color4B color = quadColor(_displayedColor, _displayedOpacity, _opacityModifyRGB);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Source and destination bands pair up by index, with r = 0 the bottom row. Empty
            // bands are passed on too, with zero size.
            Rect part(srcX[c], srcY[r], srcX[c + 1] - srcX[c], srcY[r + 1] - srcY[r]);
            Rect dest(dstX[c], dstY[r], dstX[c + 1] - dstX[c], dstY[r + 1] - dstY[r]);
            addFrameSlice(queue, *_frame, part, dest, nodeToWorld, color);
        }
}

} // namespace engine
