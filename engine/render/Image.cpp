/*
 * Converts pictures between PNG bytes or files and a Surface of RGBA pixels, using libpng's
 * simplified API. File loading ends in the in-memory decoder and file saving starts from the
 * in-memory encoder, so the format handling sits in one place. The PNG and raw loaders fill a
 * local Surface and move it into the image only after success, so refused input leaves the old
 * picture in place.
 */
#include "engine/render/Image.h"

#include "engine/core/Log.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

bool sizeAllowed(int64_t width, int64_t height) {
    // 64-bit parameters take a PNG's unsigned header sizes unchanged. Both limits matter: 16384 x
    // 2048 is exactly 2^25 pixels and passes, 16384 x 2049 does not.
    return width > 0 && height > 0 && width <= Image::MAX_SIDE && height <= Image::MAX_SIDE &&
           width * height <= Image::MAX_PIXELS;
}

} // namespace

bool Image::initWithPngData(const uint8_t* data, size_t size) {
    if (!data || size == 0) {
        log("Image: no PNG data");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        log("Image: not a PNG (%s)", image.message);
        return false;
    }
    // Only the header has been read here, so an oversized picture is turned away before its pixels
    // are allocated.
    if (!sizeAllowed(image.width, image.height)) {
        log("Image: PNG of %u x %u refused", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    Surface surface(int(image.width), int(image.height));
    // Straight alpha, 8 bits per channel: no background, rows top first.
    if (!png_image_finish_read(&image, nullptr, surface.data(), 0, nullptr)) {
        log("Image: corrupt PNG (%s)", image.message);
        png_image_free(&image);
        return false;
    }
    _surface = std::move(surface);
    return true;
}

bool Image::initWithFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("Image: cannot open %s", path.c_str());
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty vector, which the decoder refuses.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return initWithPngData(bytes);
}

bool Image::initWithRGBA(const uint8_t* rgba, int width, int height) {
    if (!rgba || !sizeAllowed(width, height)) {
        log("Image: bad raw picture %d x %d", width, height);
        return false;
    }
    Surface surface(width, height);
    std::memcpy(surface.data(), rgba, surface.byteSize());
    _surface = std::move(surface);
    return true;
}

bool Image::encodePng(std::vector<uint8_t>& out) const {
    return encodePng(_surface, out);
}

bool Image::saveToFile(const std::string& path) const {
    return savePng(_surface, path);
}

bool Image::encodePng(const Surface& surface, std::vector<uint8_t>& out) {
    if (surface.getWidth() == 0 || surface.getHeight() == 0) {
        log("Image: nothing to encode");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(surface.getWidth());
    image.height = png_uint_32(surface.getHeight());
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This libpng macro takes the variables themselves, not pointers, and encodes without a buffer
    // to learn the size needed.
    if (!png_image_write_get_memory_size(image, size, 0, surface.data(), 0, nullptr)) {
        log("Image: PNG encoding failed (%s)", image.message);
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, surface.data(), 0, nullptr)) {
        log("Image: PNG encoding failed (%s)", image.message);
        return false;
    }
    // The second call sets size to the bytes really written.
    bytes.resize(size);
    out = std::move(bytes);
    return true;
}

bool Image::savePng(const Surface& surface, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!encodePng(surface, bytes)) return false;
    // Written beside the target and renamed over it, so a full disk or a killed run never leaves a
    // cut picture under the real name.
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
        log("Image: cannot write %s", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // result counts because buffered bytes may fail only at this flush.
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(part.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(part.c_str());
        log("Image: cannot write %s", path.c_str());
    }
    return ok;
}

} // namespace engine
