#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Surface.h"

#include <cstdint>

namespace engine {

class Image;

// Texels of a texture: RGBA8, straight alpha, row 0 at the top (texel y grows downwards).
class Texture2D : public Ref {
  public:
    enum class Filter { NEAREST, LINEAR };
    enum class Wrap { CLAMP_TO_EDGE, REPEAT };
    struct TexParams {
        Filter minFilter = Filter::NEAREST;
        Filter magFilter = Filter::NEAREST;
        Wrap wrapS = Wrap::CLAMP_TO_EDGE;
        Wrap wrapT = Wrap::CLAMP_TO_EDGE;
        bool operator==(const TexParams&) const = default;
    };

    // Autoreleased; null (and a log line) for an empty picture.
    static Texture2D* create(const Image& image);
    static Texture2D* create(Surface texels);
    static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height);

    int getPixelsWide() const { return _texels.getWidth(); }
    int getPixelsHigh() const { return _texels.getHeight(); }
    Size getContentSize() const { return {float(getPixelsWide()), float(getPixelsHigh())}; }

    // Texel (x, y) with y counted from the top row.
    uint32_t texel(int x, int y) const { return _texels.row(y)[x]; }
    const Surface& getTexels() const { return _texels; }
    // Replaces the texels (same or new size); used by render textures after drawing.
    void setTexels(const Surface& texels) { _texels = texels; }
    // The texels themselves, for a render texture that draws straight into them.
    Surface& editTexels() { return _texels; }

    // The rasteriser samples the nearest texel whatever the filter; the filters are kept for a
    // presenter that scales on the GPU. Wrapping applies to texel positions outside the texture.
    void setTexParameters(const TexParams& params) { _params = params; }
    const TexParams& getTexParameters() const { return _params; }

  private:
    Texture2D() = default;

    Surface _texels;
    TexParams _params;
};

} // namespace engine
