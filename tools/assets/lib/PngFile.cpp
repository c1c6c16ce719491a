/*
 * Writes images as 8-bit RGBA PNG files through libpng's row interface and reads PNG files through
 * its simplified one. Both functions return false with a message on failure, and ReadPng replaces
 * the caller's image only after a complete decode.
 */
#include "tools/assets/lib/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace assets {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.Empty()) {
        *error = path + ": refusing to write an empty image";
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        *error = path + ": cannot open for writing";
        return false;
    }
    // With no error handlers given, libpng reports a fatal error by jumping to the setjmp point
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = path + ": out of memory";
        return false;
    }
    // Errors in the libpng calls below come back here, so the structs are freed at this point;
    // FilePtr closes the file on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = path + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
                 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height(); ++y) {
        // Rgba holds its bytes in r, g, b, a order, so a row of pixels can go to libpng without
        // conversion.
        auto* row = const_cast<png_bytep>(reinterpret_cast<const png_byte*>(&image.At(0, y)));
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail to be written only now, and FilePtr ignores the result of fclose, so
    // the flush is what detects it.
    if (std::fflush(file.get()) != 0) {
        *error = path + ": write failed";
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&decoded, path.c_str())) {
        *error = path + ": " + decoded.message;
        return false;
    }
    // Must be set before the finish call: it makes libpng convert palette, grey or other sources
    // to the four-byte pixels that out holds.
    decoded.format = PNG_FORMAT_RGBA;
    Image out(static_cast<int>(decoded.width), static_cast<int>(decoded.height));
    // A row stride of 0 means tightly packed rows, which is how Image stores them.
    if (!png_image_finish_read(&decoded, nullptr, out.Data(), 0, nullptr)) {
        *error = path + ": " + decoded.message;
        png_image_free(&decoded);
        return false;
    }
    *image = std::move(out);
    return true;
}

} // namespace assets
