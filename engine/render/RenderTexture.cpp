/*
 * Records node visits in a queue between begin and end; end then rasterizes them straight into the
 * texels of the texture that the child sprite shows. Visits touch no pixels, so the picture keeps
 * its former content until end. A clear asked for at the start waits as a flag, because whether it
 * is needed depends on the complete queue. Only clear writes at once, so its colour lies under
 * whatever an open pass draws later.
 */
#include "engine/render/RenderTexture.h"

#include "engine/core/Log.h"
#include "engine/render/Image.h"

#include <cmath>

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    if (!rt->_init(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::_init(int width, int height) {
    // The product is taken in 64 bits so that two large sides cannot overflow int.
    if (width < 1 || height < 1 || width > Image::MAX_SIDE || height > Image::MAX_SIDE ||
        int64_t(width) * height > Image::MAX_PIXELS) {
        log("RenderTexture: bad size %d x %d", width, height);
        return false;
    }
    // The texture's own texels are the drawing surface: a finished frame needs no copy.
    _texture = Texture2D::create(Surface(width, height));
    if (!_texture) return false;
    _sprite = Sprite::createWithTexture(_texture.get());
    addChild(_sprite.get());
    return true;
}

void RenderTexture::begin() {
    if (_drawing) log("RenderTexture: begin while drawing");
    _queue.clear();
    _drawing = true;
}

void RenderTexture::beginWithClear(Color4B clearColor) {
    begin();
    // Done at the end, unless what is drawn hides it anyway (a popup's opaque shade).
    _pendingClear = true;
    _clearColor = clearColor;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Clamps first, then rounds to nearest: 0.5 gives 127.5 and so 128, while 1.7 gives 255.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    beginWithClear(Color4B(byte(r), byte(g), byte(b), byte(a)));
}

void RenderTexture::visitNode(Node* node) {
    visitNode(node, AffineTransform::identity());
}

void RenderTexture::visitNode(Node* node, const AffineTransform& parentToPicture) {
    if (!node) return;
    if (!_drawing) {
        log("RenderTexture: visit outside begin/end");
        return;
    }
    node->visit(_queue, parentToPicture);
}

void RenderTexture::end() {
    if (!_drawing) {
        log("RenderTexture: end without begin");
        return;
    }
    Surface& surface = _texture->editTexels();
    // The fill has to come before draw, or it would paint over the new quads.
    if (_pendingClear && !_rasterizer.hidesTarget(_queue, surface)) surface.fill(_clearColor);
    _pendingClear = false;
    _rasterizer.draw(_queue, surface);
    // Release the frame's textures now rather than at the next begin.
    _queue.clear();
    _drawing = false;
}

void RenderTexture::clear(Color4B color) {
    _texture->editTexels().fill(color);
}

bool RenderTexture::saveToFile(const std::string& path) const {
    return Image::savePng(getSurface(), path);
}

} // namespace engine
