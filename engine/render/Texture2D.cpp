/*
 * Builds autoreleased textures from pictures or raw RGBA bytes; the factories end in the Surface
 * overload, which refuses a zero width or height.
 */
#include "engine/render/Texture2D.h"

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace engine {

Texture2D* Texture2D::create(const Image& image) {
    if (image.empty()) {
        log("Texture2D: empty image");
        return nullptr;
    }
    return create(image.getSurface());
}

Texture2D* Texture2D::create(Surface texels) {
    if (texels.getWidth() == 0 || texels.getHeight() == 0) {
        log("Texture2D: empty image");
        return nullptr;
    }
    // The surface came in by value, so moving it avoids a second copy of the pixels. Autoreleased:
    // whoever keeps the texture must hold a reference.
    auto* texture = new Texture2D();
    texture->_texels = std::move(texels);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height) {
    Image image;
    if (!image.initWithRGBA(rgba, width, height)) return nullptr;
    return create(image.takeSurface());
}

} // namespace engine
