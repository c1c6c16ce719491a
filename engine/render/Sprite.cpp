/*
 * Turns each kind of source, be it a file, a texture, a rectangle or a frame name, into one
 * SpriteFrame and installs it through the virtual setSpriteFrame, which also sets the content
 * size. An override of that method therefore sees every change of picture. draw writes upright,
 * untrimmed pictures straight into the queue and hands trimmed or flipped ones to addFrameSlice. A
 * sprite without a frame or texture draws nothing.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Log.h"
#include "engine/render/FrameSlice.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& imageFile) {
    Texture2D* texture = TextureCache::getInstance().addImage(imageFile);
    if (!texture) {
        log("Sprite: no image %s", imageFile.c_str());
        return nullptr;
    }
    return createWithTexture(texture);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect({}, texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    Sprite* sprite = create();
    // rect has the size of the picture as shown even when its texels are stored rotated, so it
    // serves as the untrimmed size without swapping the sides.
    sprite->setSpriteFrame(SpriteFrame::create(texture, rect, rotated, {}, rect.size));
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* sprite = create();
    sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no frame %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    _frame = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        setSpriteFrame(nullptr);
        return;
    }
    setSpriteFrame(SpriteFrame::create(texture, Rect({}, texture->getContentSize())));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    Texture2D* texture = getTexture();
    if (!texture) return;
    // The new frame takes its own reference to the texture before the old frame, which may hold
    // the last one, is let go.
    setSpriteFrame(SpriteFrame::create(texture, rect, rotated, {}, rect.size));
}

AffineTransform Sprite::flippedTransform(const AffineTransform& nodeToWorld) const {
    if (!_flippedX && !_flippedY) return nodeToWorld;
    // Mirrored inside the picture's own box.
    const Size size = _frame ? _frame->getOriginalSize() : _contentSize;
    AffineTransform mirror{
        _flippedX ? -1.0f : 1.0f,   0, 0, _flippedY ? -1.0f : 1.0f, _flippedX ? size.width : 0,
        _flippedY ? size.height : 0};
    // The mirror is in node units, so it applies before nodeToWorld. With width 40 flipped in x, a
    // point at 10 goes to 40 - 10 = 30.
    return mirror.then(nodeToWorld);
}

void Sprite::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    if (!_frame || !_frame->getTexture()) return;
    const SpriteFrame& f = *_frame;
    // Both tests are needed: a 30 x 30 picture trimmed evenly from 32 x 32 has a zero offset but
    // still has to be placed inside its larger box.
    if (!_flippedX && !_flippedY && f.getOffset() == Vec2() && f.getOriginalSize() == f.getRect().size) {
        // Untrimmed and upright, the common case: the quad's space is the node's.
        if (f.getRect().size.width <= 0 || f.getRect().size.height <= 0) return;
        // The quad arrives with the current clip already set, so clip is left alone here.
        QuadCommand& q = queue.newQuad();
        q.texture = f.getTexture();
        q.source = f.getRect();
        q.rotated = f.isRotated();
        q.transform = nodeToWorld;
        q.setColor(quadColor(_displayedColor, _displayedOpacity, _opacityModifyRGB));
        return;
    }
    // Source and destination are the same rectangle, so the slice is placed but not scaled.
    const Rect whole({}, f.getOriginalSize());
    addFrameSlice(queue, f, whole, whole, flippedTransform(nodeToWorld),
                  quadColor(_displayedColor, _displayedOpacity, _opacityModifyRGB));
}

} // namespace engine
