/*
 * Checks how Image encodes, decodes, loads and saves PNG pictures, using random surfaces, a
 * picture written by libpng itself and hand-built headers. Fixed seeds make the random pictures
 * repeatable, and comparing whole surfaces shows a single wrong byte. The failure tests share one
 * rule: a refused load leaves the image's earlier surface, and a failed save leaves the earlier
 * file.
 */
#include "engine/render/Image.h"

#include "RenderTestUtil.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

Surface randomSurface(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.row(y)[x] = rng();
    return s;
}

TEST(ImagePng, RoundTripKeepsEveryByteIncludingAlpha) {
    // Unequal sides make swapped dimensions show. Random alpha also rules out premultiplied
    // storage, which would lose colour bits under low alpha.
    Surface original = randomSurface(37, 23, 7);
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image::encodePng(original, png));
    Image decoded;
    ASSERT_TRUE(decoded.initWithPngData(png));
    EXPECT_EQ(decoded.getWidth(), 37);
    EXPECT_EQ(decoded.getHeight(), 23);
    EXPECT_EQ(decoded.getSurface(), original);
}

TEST(ImagePng, SavedFileLoadsBack) {
    // The process id in the name keeps test runs that overlap in time from using the same file.
    auto path =
        std::filesystem::temp_directory_path() / ("quarn-image-" + std::to_string(::getpid()) + ".png");
    Image image;
    Surface original = randomSurface(5, 9, 3);
    image.initWithSurface(original);
    ASSERT_TRUE(image.saveToFile(path.string()));
    Image loaded;
    ASSERT_TRUE(loaded.initWithFile(path.string()));
    EXPECT_EQ(loaded.getSurface(), original);
    std::filesystem::remove(path);
}

// A save that runs out of room (here: a file size limit) fails whole: the picture that held the
// name before is still there, whole, and nothing half-written stays beside it.
TEST(ImagePng, AFailedSaveKeepsTheEarlierPicture) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("quarn-image-dir-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    const Surface earlier = randomSurface(4, 4, 1);
    ASSERT_TRUE(Image::savePng(earlier, path));
    // The file size limit applies to a whole process, so it is set in a child and the test process
    // can go on writing files.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills a process that writes past the limit. With the signal ignored
        // the write returns an error instead, and savePng gets to handle it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 512 bytes, as soft and hard limit. The 64 x 64 picture holds 16384 random bytes, which
        // barely compress, so its PNG cannot fit.
        const rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(Image::savePng(randomSurface(64, 64, 2), path) ? 1 : 0);
    }
    // The child exits with 0 when its save failed, as it should, and with 1 when the save claimed
    // success. A child killed by a signal is caught by WIFEXITED.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save past the limit said it succeeded";
    Image loaded;
    ASSERT_TRUE(loaded.initWithFile(path)) << "the earlier picture was cut";
    EXPECT_EQ(loaded.getSurface(), earlier);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    std::filesystem::remove_all(dir);
}

TEST(ImagePng, GreyPicturesBecomeOpaqueRgba) {
    // Written with one channel; read back as RGBA with r = g = b and full alpha.
    const uint8_t grey[6] = {0, 40, 80, 120, 200, 255};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> png(4096);
    // Goes in as the capacity of the buffer and comes out as the number of bytes written, to which
    // the buffer is then cut.
    png_alloc_size_t size = png.size();
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, grey, 0, nullptr));
    png.resize(size);

    Image decoded;
    ASSERT_TRUE(decoded.initWithPngData(png));
    for (int i = 0; i < 6; ++i) {
        // Pixel i is in row i / 3, column i % 3: i = 4 is row 1, column 1, with grey 200.
        Color4B p = unpackPixel(decoded.getSurface().row(i / 3)[i % 3]);
        EXPECT_EQ(p, Color4B(grey[i], grey[i], grey[i], 255)) << i;
    }
}

std::vector<uint8_t> pngWithHeader(uint32_t width, uint32_t height) {
    // Signature and an IHDR chunk with a correct CRC; nothing after it.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG numbers have the high byte first: 4 is written as 0, 0, 0, 4.
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(v >> s));
    };
    be32(width);
    be32(height);
    // Bit depth 8, colour type 6 (RGBA), then the compression, filter and interlace methods. With
    // width and height this makes the 13 bytes that the length field announces.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    // A chunk's CRC covers its type and data but not its length, so it skips 8 signature and 4
    // length bytes and spans 4 + 13 = 17.
    be32(uint32_t(crc32(0, bytes.data() + 12, 17)));
    return bytes;
}

TEST(ImagePng, BadDataIsRefusedAndLeavesTheImageAsItWas) {
    Surface before = randomSurface(2, 2, 1);
    std::vector<uint8_t> good;
    ASSERT_TRUE(Image::encodePng(before, good));
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0xFF;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The last two cases test separate limits: one side just over MAX_SIDE with few pixels in all,
    // then both sides allowed but their product too large.
    const Case cases[] = {
        {"empty", {}},
        {"not a png", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated", truncated},
        {"corrupt", flipped},
        {"header only", pngWithHeader(4, 4)},
        {"too wide", pngWithHeader(Image::MAX_SIDE + 1, 1)},
        {"too many pixels", pngWithHeader(Image::MAX_SIDE, Image::MAX_SIDE)},
    };
    for (const Case& c : cases) {
        // The image holds a picture before each load, so a decoder that wrote into it before
        // finding the fault would be noticed.
        Image image;
        image.initWithSurface(before);
        LogCapture logs;
        EXPECT_FALSE(image.initWithPngData(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_TRUE(logs.contains("Image:")) << c.name;
        EXPECT_EQ(image.getSurface(), before) << c.name;
    }
}

TEST(ImagePng, MissingFileAndEmptyPictureFail) {
    LogCapture logs;
    Image image;
    EXPECT_FALSE(image.initWithFile("/nonexistent/quarn/none.png"));
    std::vector<uint8_t> out;
    // The load above failed, so the image still has no picture to encode.
    EXPECT_FALSE(image.encodePng(out));
    EXPECT_FALSE(image.initWithRGBA(nullptr, 2, 2));
    const uint8_t px[4] = {1, 2, 3, 4};
    EXPECT_FALSE(image.initWithRGBA(px, 0, 1));
    EXPECT_TRUE(image.initWithRGBA(px, 1, 1));
    EXPECT_EQ(unpackPixel(image.getSurface().row(0)[0]), Color4B(1, 2, 3, 4));
}

} // namespace
} // namespace engine
