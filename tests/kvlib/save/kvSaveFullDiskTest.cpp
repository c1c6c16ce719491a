/*
 * Runs saves against a disk that is really full. The fixture mounts a 256 KB tmpfs, points the
 * writable path at it and lets a filler file use up the space; the test then compares the raw
 * files with expected bytes built apart from the store. It needs the right to mount, and is
 * skipped without it.
 */
#include "kvlib/data/kvGenerics.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSerializer.h"

#include "tests/kvlib/save/TestRecords.h"

#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// A small tmpfs of its own, so the disk really fills; where mounting is not allowed the test skips.
class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-full-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer.
        char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        _dir = made;
        // The skip leaves _mounted false, so TearDown removes the directory without trying to
        // unmount it.
        if (::mount("tmpfs", _dir.c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
        _mounted = true;
        engine::FileUtils::getInstance()->setWritablePath(_dir + "/");
    }
    void TearDown() override {
        engine::FileUtils::reset();
        // MNT_DETACH takes the mount out of the tree even if something still uses it, so the
        // directory can be removed afterwards.
        if (_mounted) ::umount2(_dir.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    std::string File(const std::string& name) const { return _dir + "/" + name; }
    Bytes Raw(const std::string& name) {
        return engine::FileUtils::getInstance()->getDataFromFile(File(name));
    }
    static AllFields Record(int32_t generation) {
        AllFields record;
        record.i.single = generation;
        record.s.vector.assign(50, "generation " + std::to_string(generation));
        return record;
    }
    static Bytes FileOf(int32_t generation) {
        AllFields record = Record(generation);
        Bytes bytes = kvSave::MakeBlock(kvSerializer::Serialize(record));
        kvGenerics::EncodeKV(bytes, KVFILE_SCRAMBLED);
        return bytes;
    }
    // Writes a filler file until the disk refuses another byte.
    void Fill() {
        int fd = ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::vector<char> chunk(4096, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        // Once 4096 bytes no longer fit, the size halves from 2048 down to 1, so even a single
        // byte is refused at the end.
        for (size_t size = 2048; size > 0; size /= 2) {
            while (::write(fd, chunk.data(), size) > 0) {
            }
        }
        ::close(fd);
    }

    std::string _dir;
    bool _mounted = false;
};

} // namespace

TEST_F(FullDisk, ASaveOnAFullDiskFailsAndKeepsBothCopiesAndNoLeftover) {
    kvSaveRWWrapperFilename store("slot", KVFILE_SCRAMBLED);
    AllFields first = Record(1), second = Record(2), third = Record(3);
    ASSERT_TRUE(kvSave::Save(store, first));
    ASSERT_TRUE(kvSave::Save(store, second));
    Fill();

    // The failed save must not rotate: generation 2 stays current and 1 stays previous.
    EXPECT_FALSE(kvSave::Save(store, third));
    EXPECT_EQ(Raw("slot.sav"), FileOf(2));
    EXPECT_EQ(Raw("slotprevious.sav"), FileOf(1));
    for (const auto& entry : std::filesystem::directory_iterator(_dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    // Starting from -1 means the 2 can only have come from the file.
    AllFields loaded = Record(-1);
    ASSERT_TRUE(kvSave::Load(store, loaded));
    EXPECT_EQ(loaded.i.single, 2);

    // Room again: saving goes on where it stopped.
    std::filesystem::remove(File("filler"));
    ASSERT_TRUE(kvSave::Save(store, third));
    EXPECT_EQ(Raw("slot.sav"), FileOf(3));
    EXPECT_EQ(Raw("slotprevious.sav"), FileOf(2));
}
