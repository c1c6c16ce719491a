/*
 * Exercises file lookup, reading, writing and directory handling against real files in a temporary
 * directory. Relative names are looked up through an ordered list of search paths under a resource
 * root, while absolute names are used as given and writes accept nothing else. Failures come back
 * as empty data, false or -1, often with a log line that the tests capture and count. The file
 * utilities are one shared instance, which the fixture resets and points at its own root for each
 * test.
 */
#include "engine/io/FileUtils.h"

#include "TempDir.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace engine;
using engine::testing_support::ScopedEnv;
using engine::testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public testing::Test {
  protected:
    void SetUp() override {
        FileUtils::reset();
        // Tests call reset() again and go on using this pointer, so reset() must clear the
        // instance in place and not replace it.
        files = FileUtils::getInstance();
        // The root is a subfolder, which leaves room in the temporary directory for files that no
        // search path reaches.
        files->setResourceRoot(dir / "data");
    }
    void TearDown() override { FileUtils::reset(); }

    // Lists the names directly inside a folder, subfolders included. They are sorted because a
    // directory iterator gives no fixed order, and the tests compare whole lists to find leftover
    // files.
    std::vector<std::string> entriesOf(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, DefaultSearchPathIsTheRootWithASlash) {
    EXPECT_EQ(files->getResourceRoot(), dir / "data");
    // The root is reported without a trailing slash, but each search path ends in one.
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{dir / "data/"});
    // A trailing slash on the root is not doubled.
    files->setResourceRoot(dir.path() + "/data/");
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{dir / "data/"});
}

TEST_F(FileUtilsTest, RootComesFromTheEnvironmentOnReset) {
    // Must be set before reset(), which is when the root is read from the environment; the
    // fixture's own root is dropped by the same call.
    ScopedEnv env("QUARN_DATA_DIR", dir / "elsewhere");
    FileUtils::reset();
    EXPECT_EQ(files->getResourceRoot(), dir / "elsewhere");
    EXPECT_EQ(files->getSearchPaths().front(), dir / "elsewhere/");
}

TEST_F(FileUtilsTest, SearchPathsResolveRelativeEntriesFromTheRoot) {
    // A relative entry is put under the root and an absolute one is kept, and each gets a closing
    // slash only if it lacks one. The order given is the order of lookup.
    files->setSearchPaths({"hd", dir / "abs", "sub/dir/"});
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{dir / "data/hd/", dir / "abs/", dir / "data/sub/dir/"}));
}

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheFileWins) {
    dir.put("data/blank.png", "root");
    dir.put("data/hd/blank.png", "hd");
    dir.put("data/kelvaro.png", "logo");
    // What the screen metrics do: put first + "hd/" in front.
    files->addSearchPath(files->getSearchPaths().front() + "hd/", true);

    // Both folders hold blank.png, so the one in front wins; kelvaro.png is missing from hd and is
    // found in the second path.
    EXPECT_EQ(files->fullPathForFilename("blank.png"), dir / "data/hd/blank.png");
    EXPECT_EQ(files->getStringFromFile("blank.png"), "hd");
    EXPECT_EQ(files->fullPathForFilename("kelvaro.png"), dir / "data/kelvaro.png");
    EXPECT_EQ(files->getStringFromFile("kelvaro.png"), "logo");
    EXPECT_EQ(files->getFileSize("kelvaro.png"), 4);
}

TEST_F(FileUtilsTest, AbsoluteNamesAreTakenAsTheyAre) {
    std::string outside = dir.put("outside/file.txt", "abc");
    EXPECT_TRUE(files->isFileExist(outside));
    EXPECT_EQ(files->fullPathForFilename(outside), outside);
    EXPECT_EQ(files->getStringFromFile(outside), "abc");
    // Not looked up through the search paths either.
    dir.put("data" + outside, "shadow");
    // The shadow file sits where root + absolute name would point, so reading "shadow" here would
    // mean that the name had been joined to a search path.
    EXPECT_EQ(files->getStringFromFile(outside), "abc");
    EXPECT_FALSE(files->isFileExist(dir / "outside/none.txt"));
}

TEST_F(FileUtilsTest, MissingEmptyAndNonRegularFilesReadAsEmpty) {
    dir.put("data/empty.txt", "");
    fs::create_directories(dir / "data/folder");
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here,
    // so a reader that did not check the file type first would hang the test.
    ASSERT_EQ(::mkfifo((dir / "data/pipe").c_str(), 0644), 0);
    LogCapture capture;
    // With the notice off, the empty capture at the end shows that none of these cases logs
    // anything else either.
    files->setNotifyMissingFile(false);
    // The empty name stands for the folder itself: in the absolute form it becomes the path of
    // data/, since the name is simply appended to the string.
    for (const char* name : {"missing.txt", "empty.txt", "folder", "pipe", ""}) {
        EXPECT_TRUE(files->getDataFromFile(name).empty()) << name;
        EXPECT_TRUE(files->getStringFromFile(name).empty()) << name;
        // Reading an absolute directory or pipe must not hang or crash either.
        EXPECT_TRUE(files->getDataFromFile(dir / "data/" + name).empty()) << name;
    }
    EXPECT_TRUE(files->isFileExist("empty.txt"));
    EXPECT_FALSE(files->isFileExist("folder"));
    EXPECT_FALSE(files->isFileExist("pipe"));
    EXPECT_TRUE(files->isDirectoryExist("folder"));
    EXPECT_TRUE(files->isDirectoryExist(dir / "data/folder"));
    // -1 means "not a regular file" and so stays distinct from 0, the size of an empty one.
    EXPECT_EQ(files->getFileSize("folder"), -1);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(FileUtilsTest, UnreadableFileReadsAsEmptyWithALogLine) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permissions do not stop reads";
    std::string path = dir.put("data/locked.txt", "secret");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    LogCapture capture;
    // The file exists, so the lookup succeeds and the failure comes from opening it; hence "cannot
    // open" and not "file not found".
    EXPECT_TRUE(files->getDataFromFile("locked.txt").empty());
    EXPECT_TRUE(capture.contains("FileUtils: cannot open"));
}

TEST_F(FileUtilsTest, MissingFileNoticeFollowsTheSwitch) {
    LogCapture capture;
    // The notice is on after a reset, and reads and path lookups both give it.
    EXPECT_TRUE(files->isNotifyMissingFile());
    EXPECT_TRUE(files->getDataFromFile("sounds/none.ogg").empty());
    EXPECT_EQ(files->fullPathForFilename("none.plist"), "");
    EXPECT_TRUE(capture.contains("FileUtils: file not found: sounds/none.ogg"));
    EXPECT_TRUE(capture.contains("FileUtils: file not found: none.plist"));
    // Asking whether a file exists is not a failed lookup.
    capture.clear();
    EXPECT_FALSE(files->isFileExist("none.spl"));
    EXPECT_EQ(capture.text(), "");

    files->setNotifyMissingFile(false);
    EXPECT_TRUE(files->getStringFromFile("none.spl").empty());
    EXPECT_EQ(files->fullPathForFilename("none.spl"), "");
    EXPECT_EQ(capture.text(), "");
}

TEST_F(FileUtilsTest, BytesAndTextSurviveAWriteAndReadBack) {
    // Zero bytes, line ends and values above 127 are the ones that text conversion or
    // zero-terminated strings would change or cut.
    std::vector<uint8_t> bytes = {0, 1, 255, 0, '\n', '\r', 128};
    std::string path = dir / "bin.dat";
    ASSERT_TRUE(files->writeDataToFile(bytes, path));
    EXPECT_EQ(files->getDataFromFile(path), bytes);
    EXPECT_EQ(files->getStringFromFile(path), std::string(bytes.begin(), bytes.end()));

    // 3u << 20 is 3145728 characters; the zero byte set early in it would shorten the text if a
    // length were measured instead of passed along.
    std::string large(3u << 20, 'z');
    large[12345] = '\0';
    ASSERT_TRUE(files->writeStringToFile(large, path));
    EXPECT_EQ(files->getStringFromFile(path), large);
}

// Each reader names the most its kind of file can weigh; a larger file is refused before it is read.
TEST_F(FileUtilsTest, AFileOverTheReadersLimitIsRefusedWithALogLine) {
    std::string path = dir / "sized.dat";
    ASSERT_TRUE(files->writeStringToFile(std::string(100000, 'x'), path));
    struct Case {
        int64_t limit;
        bool read;
    };
    // The limit is inclusive: 100000 bytes are read with a limit of 100000 and refused with 99999.
    // A refused file gives an empty result, not its first bytes.
    for (const Case& c : {Case{99999, false}, Case{100000, true}, Case{1, false}, Case{1 << 20, true}}) {
        LogCapture log;
        EXPECT_EQ(files->getDataFromFile(path, c.limit).size(), c.read ? 100000u : 0u) << c.limit;
        EXPECT_EQ(files->getStringFromFile(path, c.limit).size(), c.read ? 100000u : 0u) << c.limit;
        // Tested in both directions, so a read within the limit must not log the message.
        EXPECT_EQ(log.contains("too large to read"), !c.read) << c.limit;
    }
    // A sparse gigabyte beyond the limit costs nothing to refuse.
    fs::resize_file(path, uint64_t{1} << 30);
    EXPECT_TRUE(files->getDataFromFile(path, 1 << 20).empty());
}

TEST_F(FileUtilsTest, WritesReplaceAndRefuseBadTargets) {
    std::string path = dir / "save.sav";
    ASSERT_TRUE(files->writeStringToFile("a long first content", path));
    // Shorter than the first text on purpose, since leftover characters would show if the old
    // content were not cut off.
    ASSERT_TRUE(files->writeStringToFile("short", path));
    EXPECT_EQ(files->getStringFromFile(path), "short"); // truncated, not overlaid
    ASSERT_TRUE(files->writeStringToFile("", path));
    EXPECT_EQ(files->getFileSize(path), 0);

    LogCapture capture;
    EXPECT_FALSE(files->writeStringToFile("x", "relative.sav"));
    // A relative name would have landed in the current directory, so that is where a stray file is
    // looked for.
    EXPECT_FALSE(fs::exists("relative.sav"));
    EXPECT_FALSE(files->writeStringToFile("x", dir / "no/such/dir/f.sav"));
    fs::create_directories(dir / "a_dir");
    EXPECT_FALSE(files->writeStringToFile("x", dir / "a_dir"));
    EXPECT_TRUE(fs::is_directory(dir / "a_dir"));
    // One line for each refusal: the relative path, the missing parent folder and the target that
    // is a directory.
    EXPECT_EQ(capture.count("FileUtils: "), 3u);
}

TEST_F(FileUtilsTest, DurableWriteReplacesAtomicallyAndLeavesNoTemporaryFile) {
    std::string path = dir / "main.sav";
    ASSERT_TRUE(files->writeStringDurably("first", path));
    ASSERT_TRUE(files->writeDataDurably({'s', 'e', 'c'}, path));
    EXPECT_EQ(files->getStringFromFile(path), "sec");
    // A temporary file left beside the target would appear as a second entry.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"main.sav"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits. A rename keeps the mode of the temporary file, so that
    // file must already carry 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_TRUE(files->flushFile(path));
    EXPECT_FALSE(files->flushFile(dir / "none.sav"));
}

TEST_F(FileUtilsTest, FailedDurableWriteKeepsTheOldTarget) {
    LogCapture capture;
    // The target is a non-empty directory: the rename fails after the data was written.
    dir.put("target/inside.txt", "keep");
    EXPECT_FALSE(files->writeStringDurably("new", dir / "target"));
    EXPECT_EQ(files->getStringFromFile(dir / "target/inside.txt"), "keep");
    // The temporary file has to be removed on the failure path too, once the rename has been
    // refused.
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"target"});
    EXPECT_FALSE(files->writeStringDurably("new", dir / "missing/f.sav"));
    EXPECT_FALSE(files->writeStringDurably("new", "relative.sav"));
    EXPECT_EQ(capture.count("FileUtils: "), 3u);
}

TEST_F(FileUtilsTest, RenameReplacesTheTargetAndRemoveDeletes) {
    std::string current = dir.put("q.sav", "current");
    std::string previous = dir.put("qprevious.sav", "older");
    ASSERT_TRUE(files->renameFile(current, previous));
    EXPECT_FALSE(files->isFileExist(current));
    EXPECT_EQ(files->getStringFromFile(previous), "current");
    // Repeating the call fails for want of a source, and the target must survive that: removing it
    // before the rename would lose the only copy.
    EXPECT_FALSE(files->renameFile(current, previous)); // source gone
    EXPECT_EQ(files->getStringFromFile(previous), "current");

    EXPECT_TRUE(files->removeFile(previous));
    EXPECT_FALSE(files->isFileExist(previous));
    // Removing a file that is already gone counts as a failure, unlike creating a directory that
    // is already there.
    EXPECT_FALSE(files->removeFile(previous));
    fs::create_directories(dir / "folder");
    LogCapture capture;
    EXPECT_FALSE(files->removeFile(dir / "folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST_F(FileUtilsTest, CreateDirectoryMakesParentsAndFailsUnderAFile) {
    EXPECT_TRUE(files->createDirectory(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(files->createDirectory(dir / "a/b/c")); // already there
    std::string file = dir.put("plain", "x");
    // A regular file stands where a parent folder is needed, so the path cannot be created.
    EXPECT_FALSE(files->createDirectory(file + "/sub"));
    EXPECT_FALSE(files->createDirectory(""));
}

TEST_F(FileUtilsTest, WritablePathIsAbsoluteEndsWithSlashAndExists) {
    files->setWritablePath(dir / "saves/deep");
    std::string writable = files->getWritablePath();
    EXPECT_EQ(writable, dir / "saves/deep/");
    EXPECT_TRUE(fs::is_directory(writable));
    // Save files join W + N with no separator of their own.
    EXPECT_TRUE(files->writeStringToFile("x", writable + "quarn.sav"));

    // A relative directory (as typed on a command line) is made absolute.
    fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    // The current directory belongs to the whole process and is put back right after the path is
    // read. Both calls happen before that, so the test holds whichever of them makes the path
    // absolute.
    files->setWritablePath("rel");
    std::string relative = files->getWritablePath();
    fs::current_path(cwd);
    EXPECT_EQ(relative, dir / "rel/");
    EXPECT_TRUE(fs::is_directory(dir / "rel"));
}

TEST_F(FileUtilsTest, WritablePathDefaultsToTheUsersDataDirectory) {
    ScopedEnv xdg("XDG_DATA_HOME", dir / "xdg");
    // Drops the stored path so that the next call works out the default from the variable just
    // set, and creates the folder.
    FileUtils::reset();
    EXPECT_EQ(files->getWritablePath(), dir / "xdg/quarn/");
    EXPECT_TRUE(fs::is_directory(dir / "xdg/quarn"));
}

struct XdgCase {
    const char* name;
    // nullopt stands for an unset variable and "" for one set to nothing; the cases expect both to
    // fall back to the home directory.
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
};

class DefaultWritablePath : public testing::TestWithParam<XdgCase> {};

TEST_P(DefaultWritablePath, FollowsTheXdgRules) {
    const XdgCase& c = GetParam();
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(FileUtils::defaultWritablePath("quarn"), c.expected);
}

// XDG_DATA_HOME counts only when it is absolute: "rel/data" is passed over and "/home/u" gives
// "/home/u/.local/share/quarn/". A trailing slash on either variable is not doubled. The name
// field becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultWritablePath,
    testing::Values(XdgCase{"xdg_set", "/x/data", "/home/u", "/x/data/quarn/"},
                    XdgCase{"xdg_trailing_slash", "/x/data/", "/home/u", "/x/data/quarn/"},
                    XdgCase{"xdg_relative_ignored", "rel/data", "/home/u", "/home/u/.local/share/quarn/"},
                    XdgCase{"xdg_empty_ignored", "", "/home/u", "/home/u/.local/share/quarn/"},
                    XdgCase{"xdg_unset", std::nullopt, "/home/u/", "/home/u/.local/share/quarn/"}),
    [](const testing::TestParamInfo<XdgCase>& p) { return std::string(p.param.name); });

TEST_F(FileUtilsTest, LookupsFromAWorkerStayCorrectWhileSearchPathsChange) {
    dir.put("data/a.txt", "A");
    dir.put("data/hd/a.txt", "HD");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        while (!stop) {
            std::string text = files->getStringFromFile("a.txt");
            // Each list in use contains the root, so a lookup finds "HD" or "A" whichever is
            // current. Anything else, such as an empty text, means that the worker saw a list in
            // the middle of a change.
            if (text != "A" && text != "HD") ++wrong;
        }
    });
    for (int i = 0; i < 500; ++i) {
        files->setSearchPaths({"hd/", ""});
        files->setSearchPaths({""});
    }
    stop = true;
    // The join comes before the count is checked, and before the flags and the files used by the
    // worker go away.
    worker.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
