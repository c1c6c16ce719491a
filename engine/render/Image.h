#pragma once

#include "engine/render/Surface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A decoded picture: RGBA8, straight alpha, top row first. A plain value, safe to build on a
// loader thread and hand to the main thread.
class Image {
  public:
    // Pictures beyond these bounds are refused instead of exhausting memory.
    static constexpr int MAX_SIDE = 16384;
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 25;

    // PNG bytes of any colour type and depth, converted to RGBA8. False (image unchanged) on bad data.
    bool initWithPngData(const uint8_t* data, size_t size);
    bool initWithPngData(const std::vector<uint8_t>& data) {
        return initWithPngData(data.data(), data.size());
    }
    bool initWithFile(const std::string& path);
    // Copies width * height * 4 bytes.
    bool initWithRGBA(const uint8_t* rgba, int width, int height);
    void initWithSurface(Surface surface) { _surface = std::move(surface); }

    bool encodePng(std::vector<uint8_t>& out) const;
    bool saveToFile(const std::string& path) const;

    bool empty() const { return _surface.getWidth() == 0 || _surface.getHeight() == 0; }
    int getWidth() const { return _surface.getWidth(); }
    int getHeight() const { return _surface.getHeight(); }
    const uint8_t* getData() const { return _surface.bytes(); }
    size_t getDataSize() const { return _surface.byteSize(); }
    const Surface& getSurface() const { return _surface; }
    Surface takeSurface() { return std::move(_surface); }

    // PNG encoding of any RGBA surface (memory order, top row first).
    static bool encodePng(const Surface& surface, std::vector<uint8_t>& out);
    static bool savePng(const Surface& surface, const std::string& path);

  private:
    Surface _surface;
};

} // namespace engine
