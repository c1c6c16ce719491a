#pragma once

#include "tools/assets/lib/Image.h"

namespace assets {

// An application icon from the game's own art: the art's opaque part, blown up by the largest whole
// factor that fits `size` less `margin` pixels on each side, centred on a square of the background.
// Empty when the art has no opaque pixel or does not fit even once.
Image MakeIcon(const Image& art, int size, int margin, Rgba background);

// The smallest part of the image holding every pixel that is not fully transparent.
Image TrimTransparent(const Image& image);

} // namespace assets
