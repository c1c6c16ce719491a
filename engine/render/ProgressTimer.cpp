/*
 * Draws a part of a sprite's frame that depends on a percentage. The setters only clamp and store;
 * getVisibleRect works out the shown box when asked, and draw maps it onto the frame's picture and
 * queues that slice. The sprite is held by reference, not added as a child, so its own position
 * and visibility are not consulted here.
 */
#include "engine/render/ProgressTimer.h"

#include "engine/render/FrameSlice.h"
#include "engine/render/Pixel.h"

#include <algorithm>

namespace engine {

ProgressTimer::ProgressTimer() {
    setAnchorPoint({0.5f, 0.5f});
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* timer = new ProgressTimer();
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    _sprite = sprite;
    // Copied once: a later change of the sprite's size needs another setSprite.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) {
    // NaN counts as 0.
    _percentage = percentage > 0 ? std::min(percentage, 100.0f) : 0.0f;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _changeRate = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
}

Rect ProgressTimer::getVisibleRect() const {
    const float alpha = _percentage / 100.0f;
    // Along an axis that does not change the whole length shows; along one that does, the shown
    // fraction grows about the midpoint.
    const float fx = _changeRate.x * alpha + (1 - _changeRate.x);
    const float fy = _changeRate.y * alpha + (1 - _changeRate.y);
    // The hidden share is split by the midpoint. At 25% of a 200 wide box with rate 1, midpoint 0
    // shows 0 to 50 and midpoint 0.5 shows 75 to 125.
    const float x0 = _midpoint.x * (1 - fx), y0 = _midpoint.y * (1 - fy);
    return {x0 * _contentSize.width, y0 * _contentSize.height, fx * _contentSize.width,
            fy * _contentSize.height};
}

void ProgressTimer::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (!_sprite || !_sprite->getSpriteFrame()) return;
    const Rect visible = getVisibleRect();
    if (visible.size.width <= 0 || visible.size.height <= 0) return;
    const Color3B own = _displayedColor, sprite = _sprite->getColor();
    const Color3B mixed{uint8_t(mul255(own.r, sprite.r)), uint8_t(mul255(own.g, sprite.g)),
                        uint8_t(mul255(own.b, sprite.b))};
    const uint8_t opacity = uint8_t(mul255(_displayedOpacity, _sprite->getOpacity()));
    // The sprite's picture fills the content box: show the same part of it.
    const Size original = _sprite->getSpriteFrame()->getOriginalSize();
    // Scales node units to the frame's: a 100 wide picture in a 200 wide box gives 0.5, so 75 to
    // 125 reads 37.5 to 62.5. The zero check avoids a division by zero.
    const float kx = _contentSize.width > 0 ? original.width / _contentSize.width : 0;
    const float ky = _contentSize.height > 0 ? original.height / _contentSize.height : 0;
    const Rect part(visible.origin.x * kx, visible.origin.y * ky, visible.size.width * kx,
                    visible.size.height * ky);
    addFrameSlice(queue, *_sprite->getSpriteFrame(), part, visible, nodeToWorld,
                  quadColor(mixed, opacity, _opacityModifyRGB));
}

} // namespace engine
