/*
 * Exercises the plain, scrambled and packed file formats, first on byte buffers in memory and then
 * on files in a temporary directory. Packed data is a compressed stream that is scrambled
 * afterwards, so reading it unscrambles first and inflates second. Both the buffer and the file
 * functions must leave the caller's data as it was when they fail. The file tests write or read
 * raw bytes beside the library's own calls, to see what is really on disk.
 */
#include "kvlib/data/kvGenerics.h"
#include "kvlib/data/kvScramblerKeys.h"

#include "tests/kvlib/data/TempDirectory.h"

#include "engine/core/Inflate.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Encoding works in place, so it is done on a copy and the caller keeps the original for
// comparison.
Bytes Pack(const Bytes& content) {
    Bytes packed = content;
    EXPECT_TRUE(kvGenerics::EncodeKV(packed, KVFILE_PACKED));
    return packed;
}

// Each test gets its own fixture and so its own directory, which is removed with its files when
// the test ends.
class kvGenericsFiles : public ::testing::Test {
  protected:
    // Writes the bytes exactly as given, with no format applied, so a test can put packed or
    // broken content on disk.
    std::string WriteRaw(const std::string& name, const Bytes& bytes) {
        std::string path = _dir.File(name);
        EXPECT_TRUE(engine::FileUtils::getInstance()->writeDataToFile(bytes, path));
        return path;
    }
    Bytes ReadRaw(const std::string& path) { return engine::FileUtils::getInstance()->getDataFromFile(path); }

    TempDirectory _dir;
};

} // namespace

TEST(kvGenericsScramble, IsItsOwnInverseAndKeyedByPosition) {
    // 600 bytes cover two full periods of the key stream and 88 bytes of a third.
    Bytes zeros(600, 0);
    Bytes scrambled = zeros;
    ASSERT_TRUE(kvGenerics::DecodeKV(scrambled, KVFILE_SCRAMBLED));
    // Zero bytes reveal the key stream: (i + K) mod 256, repeating every 256 bytes.
    for (size_t i = 0; i < scrambled.size(); ++i) {
        ASSERT_EQ(scrambled[i], static_cast<uint8_t>((i + kvScramblerKeys::FILE_KEY) & 0xFF)) << i;
        if (i >= 256) {
            ASSERT_EQ(scrambled[i], scrambled[i - 256]);
        }
    }
    // Applying the same call again restores the input, which is why decoding can also serve as the
    // scrambling step for hand-made streams.
    ASSERT_TRUE(kvGenerics::DecodeKV(scrambled, KVFILE_SCRAMBLED));
    EXPECT_EQ(scrambled, zeros);

    Bytes plain = Text("unchanged");
    ASSERT_TRUE(kvGenerics::DecodeKV(plain, KVFILE_PLAIN));
    EXPECT_EQ(plain, Text("unchanged"));
}

TEST(kvGenericsPacked, DecodesZlibAndGzipStreams) {
    Bytes content = Text(R"({"packs":[{"name":"tutorial"}]})");
    Bytes packed = Pack(content);
    EXPECT_NE(packed, content);
    ASSERT_TRUE(kvGenerics::DecodeKV(packed, KVFILE_PACKED));
    EXPECT_EQ(packed, content);

    // A gzip container is built by hand in the order the format needs: compress, then scramble.
    // The packed decode undoes the two steps in reverse.
    Bytes gzip;
    ASSERT_TRUE(engine::deflateBytes(content, gzip, 9, engine::DeflateContainer::GZIP));
    ASSERT_TRUE(kvGenerics::DecodeKV(gzip, KVFILE_SCRAMBLED)); // scramble
    ASSERT_TRUE(kvGenerics::DecodeKV(gzip, KVFILE_PACKED));
    EXPECT_EQ(gzip, content);
}

TEST(kvGenericsPacked, RejectsBadStreamsAndLeavesTheDataAlone) {
    Bytes content = Text("some level data that is long enough to be worth compressing, repeated repeated");
    Bytes packed = Pack(content);
    // Half a stream begins correctly but stops before its end.
    Bytes truncated(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    Bytes unscrambled;
    // This is a sound compressed stream without the scrambling, so the unscrambling step turns it
    // into something that does not inflate.
    ASSERT_TRUE(engine::deflateBytes(content, unscrambled));
    // Packing nothing gives a stream that inflates to zero bytes, and decoding counts that as a
    // failure too.
    Bytes emptyStream = Pack({});
    const Bytes cases[] = {truncated, unscrambled, Text("not a zlib stream at all"), emptyStream, Bytes{}};
    for (const Bytes& bad : cases) {
        Bytes data = bad;
        EXPECT_FALSE(kvGenerics::DecodeKV(data, KVFILE_PACKED)) << "size " << bad.size();
        EXPECT_EQ(data, bad);
    }
}

// A tiny file must not inflate into unbounded memory.
TEST(kvGenericsPacked, StopsAtTheInflatedSizeCap) {
    // One byte over the cap is the smallest content that must be refused.
    Bytes bomb(kvGenerics::MAX_INFLATED_SIZE + 1, 0);
    Bytes packed = Pack(bomb);
    bomb.clear();
    // Clearing alone keeps the capacity; shrinking asks for the large buffer to be released before
    // the decode needs memory of its own.
    bomb.shrink_to_fit();
    // The packed input stays under 1 MiB, so it is the inflated size that decides the refusal.
    ASSERT_LT(packed.size(), size_t{1} << 20);
    EXPECT_FALSE(kvGenerics::DecodeKV(packed, KVFILE_PACKED));

    // The cap itself is still allowed.
    Bytes atCap = Pack(Bytes(kvGenerics::MAX_INFLATED_SIZE, 'x'));
    ASSERT_TRUE(kvGenerics::DecodeKV(atCap, KVFILE_PACKED));
    EXPECT_EQ(atCap.size(), kvGenerics::MAX_INFLATED_SIZE);
}

TEST_F(kvGenericsFiles, SaveAndLoadRoundTripInThePlainAndScrambledFormats) {
    // The zero is added as a single character, because a zero within the literal would end the
    // string there. It shows that lengths, not terminators, bound the content.
    const std::string content = std::string("line one\nline two") + '\0' + "with a zero";
    for (kvFileFormat format : {KVFILE_PLAIN, KVFILE_SCRAMBLED}) {
        std::string path = _dir.File("f" + std::to_string(format));
        ASSERT_TRUE(kvGenerics::SaveFile(path, content, format));
        Bytes raw = ReadRaw(path);
        // The comparison works both ways: the plain file must equal the text, and the scrambled
        // one must differ from it.
        EXPECT_EQ(raw == Text(content), format == KVFILE_PLAIN) << "format " << format;
        std::string loaded;
        ASSERT_TRUE(kvGenerics::LoadFile(path, loaded, format));
        EXPECT_EQ(loaded, content);
    }
}

TEST_F(kvGenericsFiles, LoadsPackedFilesThroughTheSearchPaths) {
    Bytes content = Text("[1,2,3]");
    WriteRaw("levels.json.kvz", Pack(content));
    // The load below uses a bare file name, which is found only through this search path. The
    // directory's destructor resets FileUtils, so the path does not reach later tests.
    engine::FileUtils::getInstance()->setSearchPaths({_dir.Path()});
    Bytes loaded;
    ASSERT_TRUE(kvGenerics::LoadFile("levels.json.kvz", loaded, KVFILE_PACKED));
    EXPECT_EQ(loaded, content);
}

TEST_F(kvGenericsFiles, FailedLoadsLeaveTheOutputUnchanged) {
    std::string empty = WriteRaw("empty", {});
    std::string garbage = WriteRaw("garbage.kvz", Text("garbage"));
    struct Case {
        std::string path;
        kvFileFormat format;
    };
    // An empty file is a failed load even in the plain format, and so is a path that names a
    // directory.
    const Case cases[] = {{empty, KVFILE_PLAIN},
                          {empty, KVFILE_SCRAMBLED},
                          {empty, KVFILE_PACKED},
                          {garbage, KVFILE_PACKED},
                          {_dir.File("missing"), KVFILE_PLAIN},
                          {_dir.Path(), KVFILE_PLAIN}};
    for (const Case& c : cases) {
        // The text and byte overloads are both tried, each with content that a failure must
        // preserve.
        std::string text = "before";
        Bytes bytes = Text("before");
        EXPECT_FALSE(kvGenerics::LoadFile(c.path, text, c.format)) << c.path;
        EXPECT_FALSE(kvGenerics::LoadFile(c.path, bytes, c.format)) << c.path;
        EXPECT_EQ(text, "before");
        EXPECT_EQ(bytes, Text("before"));
    }
}

TEST_F(kvGenericsFiles, PackedWritingIsRefused) {
    // The capture has to exist before the call whose message it checks.
    engine::LogCapture log;
    std::string path = _dir.File("out.kvz");
    EXPECT_FALSE(kvGenerics::SaveFile(path, std::string("x"), KVFILE_PACKED));
    EXPECT_TRUE(log.contains("KVZ Not supported for writing"));
    // The refusal must not leave even an empty file behind.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(path));
}

TEST_F(kvGenericsFiles, AFailedWriteKeepsTheOldContent) {
    std::string path = _dir.File("keep");
    ASSERT_TRUE(kvGenerics::SaveFile(path, std::string("old"), KVFILE_PLAIN));
    // A relative target cannot be written; neither can one inside a missing directory.
    EXPECT_FALSE(kvGenerics::SaveFile("relative.txt", std::string("new"), KVFILE_PLAIN));
    EXPECT_FALSE(kvGenerics::SaveFile(_dir.File("no/such/dir/file"), std::string("new"), KVFILE_PLAIN));
    std::string loaded;
    ASSERT_TRUE(kvGenerics::LoadFile(path, loaded, KVFILE_PLAIN));
    EXPECT_EQ(loaded, "old");
}
