#pragma once

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Color.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <ostream>

namespace engine {

inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

namespace test {

// A texel colour that tells its position apart: red from the column, green from the row.
inline Color4B texelColor(int u, int v) {
    return {uint8_t(20 + u * 9), uint8_t(20 + v * 9), 77, 255};
}

// A w x h texture whose texel (u, v) (v from the top) is texelColor(u, v). Retained by the caller.
inline RefPtr<Texture2D> makeTexture(int w, int h) {
    Surface s(w, h);
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            s.row(v)[u] = packPixel(texelColor(u, v));
    return RefPtr<Texture2D>(Texture2D::create(std::move(s)));
}

inline RefPtr<Texture2D> makeSolidTexture(int w, int h, Color4B color) {
    return RefPtr<Texture2D>(Texture2D::create(Surface(w, h, color)));
}

inline QuadCommand makeQuad(const RefPtr<Texture2D>& texture, Rect source, AffineTransform transform,
                            Color4B color = {255, 255, 255, 255}) {
    QuadCommand q;
    q.texture = texture;
    q.source = source;
    q.transform = transform;
    q.setColor(color);
    return q;
}

// The background the rasteriser tests draw on.
inline constexpr Color4B BACKGROUND{32, 41, 83, 255};

} // namespace test
} // namespace engine
