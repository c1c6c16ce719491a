#include "engine/render/Surface.h"

#include <algorithm>

namespace engine {

void Surface::resize(int width, int height, Color4B fillColor) {
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    _pixels.assign(size_t(_width) * size_t(_height), packPixel(fillColor));
}

void Surface::fill(Color4B color) {
    std::fill(_pixels.begin(), _pixels.end(), packPixel(color));
}

Color4B Surface::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    return unpackPixel(row(_height - 1 - y)[x]);
}

void Surface::setPixel(int x, int y, Color4B color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    row(_height - 1 - y)[x] = packPixel(color);
}

} // namespace engine
