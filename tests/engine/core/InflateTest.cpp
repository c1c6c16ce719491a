/*
 * Checks deflateBytes and inflateBytes against each other: content packed as zlib or gzip must
 * come back unchanged, and streams that are cut, damaged, followed by extra bytes or too large
 * once unpacked must be refused. Streams are built with packed() and the same checks run for both
 * containers. The output is replaced on success and left as it was on failure, which several tests
 * show by putting marker bytes in it beforehand.
 */
#include "engine/core/Inflate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Keeps the low byte of each generated number. The C++ standard fixes the mt19937 sequence for a
// given seed, so every run and platform tests the same bytes.
std::vector<uint8_t> noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    return data;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failure the
// caller still gets whatever is in out, so callers that index into it check the size first.
std::vector<uint8_t> packed(const std::vector<uint8_t>& content, DeflateContainer container) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(deflateBytes(content, out, 9, container));
    return out;
}

struct Payload {
    const char* name;
    std::vector<uint8_t> content;
};

class InflateRoundTrip : public testing::TestWithParam<std::tuple<Payload, DeflateContainer>> {};

TEST_P(InflateRoundTrip, GivesBackTheContentFromEitherContainer) {
    const auto& [payload, container] = GetParam();
    std::vector<uint8_t> compressed = packed(payload.content, container);
    ASSERT_GE(compressed.size(), 2u);
    // The containers are told apart by their first bytes.
    if (container == DeflateContainer::GZIP) {
        EXPECT_EQ(compressed[0], 0x1F);
        EXPECT_EQ(compressed[1], 0x8B);
    } else {
        // A zlib header read as a big-endian 16-bit number is a multiple of 31; for example 0x78DA
        // is 30938 = 31 * 998.
        EXPECT_EQ((compressed[0] << 8 | compressed[1]) % 31, 0);
    }
    // The old bytes must be replaced, not appended to; the empty payload has to leave an empty
    // vector.
    std::vector<uint8_t> out = {1, 2, 3};
    ASSERT_TRUE(inflateBytes(compressed, out));
    EXPECT_EQ(out, payload.content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InflateRoundTrip,
    testing::Combine(testing::Values(Payload{"empty", {}},
                                     Payload{"short_text", bytesOf("{\"levels\":[1,2,3]}")},
                                     // Several output chunks, mostly incompressible.
                                     Payload{"noise", noise(300'000, 7)},
                                     Payload{"repetitive", std::vector<uint8_t>(1'000'000, 'A')}),
                     testing::Values(DeflateContainer::ZLIB, DeflateContainer::GZIP)),
    [](const auto& p) {
        // Gives names such as noise_gzip. gtest needs them unique and made of letters, digits and
        // underscores.
        return std::string(std::get<0>(p.param).name) +
               (std::get<1>(p.param) == DeflateContainer::GZIP ? "_gzip" : "_zlib");
    });

TEST(InflateCap, OutputExactlyAtTheCapPassesOneByteOverFails) {
    std::vector<uint8_t> content(100'000, 'x');
    for (DeflateContainer container : {DeflateContainer::ZLIB, DeflateContainer::GZIP}) {
        std::vector<uint8_t> compressed = packed(content, container);
        std::vector<uint8_t> out;
        // The cap is inclusive: 100000 bytes pass with a cap of 100000 and fail with 99999.
        EXPECT_TRUE(inflateBytes(compressed, out, content.size()));
        EXPECT_EQ(out.size(), content.size());
        std::vector<uint8_t> untouched = {9};
        EXPECT_FALSE(inflateBytes(compressed, untouched, content.size() - 1));
        EXPECT_EQ(untouched, std::vector<uint8_t>{9});
    }
}

TEST(InflateCap, StopsABombWithoutInflatingItAll) {
    // 64 MiB of zeros packs into about 64 KiB; a small cap must refuse it.
    std::vector<uint8_t> zeros(64u << 20, 0);
    std::vector<uint8_t> compressed = packed(zeros, DeflateContainer::ZLIB);
    zeros = {};
    std::vector<uint8_t> out;
    // The cap is 1 MiB, a 64th of what the stream unpacks to.
    EXPECT_FALSE(inflateBytes(compressed, out, 1u << 20));
    EXPECT_TRUE(out.empty());
}

class InflateBadInput : public testing::TestWithParam<DeflateContainer> {};

TEST_P(InflateBadInput, TruncatedStreamsFailAtEveryLength) {
    std::vector<uint8_t> compressed = packed(noise(5000, 3), GetParam());
    // Noise hardly shrinks, so the stream stays near 5000 bytes and steps of 97 give about fifty
    // cuts, the first at length 0.
    for (size_t length = 0; length < compressed.size(); length += 97) {
        std::vector<uint8_t> out = {42};
        EXPECT_FALSE(inflateBytes(compressed.data(), length, out)) << "length " << length;
        EXPECT_EQ(out, std::vector<uint8_t>{42});
    }
    // Losing only the checksum's last byte must fail too.
    std::vector<uint8_t> out;
    EXPECT_FALSE(inflateBytes(compressed.data(), compressed.size() - 1, out));
}

TEST_P(InflateBadInput, CorruptPayloadOrChecksumFails) {
    std::vector<uint8_t> content = bytesOf(std::string(2000, 'q') + "tail");
    std::vector<uint8_t> compressed = packed(content, GetParam());
    // A flipped bit in the checksum at the end, and one in the middle of the data.
    for (size_t at : {compressed.size() - 2, compressed.size() / 2}) {
        std::vector<uint8_t> damaged = compressed;
        // In a gzip stream the last four bytes hold the content length, with the CRC before them,
        // so there the first flip hits the length; in a zlib stream it hits the checksum.
        damaged[at] ^= 0x10;
        std::vector<uint8_t> out;
        EXPECT_FALSE(inflateBytes(damaged, out)) << "flipped byte " << at;
        // A wrong checksum shows only once all the data is unpacked, so the content must not reach
        // the output before that check.
        EXPECT_TRUE(out.empty());
    }
}

TEST_P(InflateBadInput, TrailingBytesAfterTheStreamFail) {
    std::vector<uint8_t> compressed = packed(bytesOf("content"), GetParam());
    // The stream before this byte is complete and valid, so the refusal comes only from input
    // being left over.
    compressed.push_back(0);
    std::vector<uint8_t> out;
    EXPECT_FALSE(inflateBytes(compressed, out));
}

INSTANTIATE_TEST_SUITE_P(Containers, InflateBadInput,
                         testing::Values(DeflateContainer::ZLIB, DeflateContainer::GZIP),
                         [](const auto& p) { return p.param == DeflateContainer::GZIP ? "gzip" : "zlib"; });

TEST(InflateBadInput, PlainTextAndEmptyInputAreNotStreams) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(inflateBytes(bytesOf("{\"not\":\"packed\"}"), out));
    EXPECT_FALSE(inflateBytes(std::vector<uint8_t>{}, out));
    // A null pointer must be refused even when the length claims ten bytes.
    EXPECT_FALSE(inflateBytes(nullptr, 10, out));
    EXPECT_TRUE(out.empty());
}

TEST(Deflate, RejectsBadLevels) {
    std::vector<uint8_t> out = {5};
    // zlib's levels run from -1, its default, to 9, so 10 and -2 are the nearest values outside on
    // either side.
    EXPECT_FALSE(deflateBytes(bytesOf("x"), out, 10));
    EXPECT_FALSE(deflateBytes(bytesOf("x"), out, -2));
    EXPECT_EQ(out, std::vector<uint8_t>{5});
}

} // namespace
