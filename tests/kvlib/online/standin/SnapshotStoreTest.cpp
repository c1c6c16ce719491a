/*
 * Checks save slots kept as one file each, a line of JSON with the details followed by the raw
 * bytes. Put and Find are tried across two store objects, Encode and Decode directly, and Lookup
 * for the difference between a slot that is absent and one that is damaged. A damaged file is
 * moved aside by the lookup that discovers it, so a following lookup finds the slot absent. The
 * last test follows this through the services, where requests are answered only when RunPending is
 * called.
 */
#include "platform/online/SnapshotStore.h"
#include "platform/online/DesktopGameServices.h"
#include "platform/online/DesktopPlayGames.h"

#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

class FileSnapshotStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-slots-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern + "/cloud";
    }
    void TearDown() override {
        std::error_code ignored;
        // The store's folder lies inside the temporary one, so the parent is what has to be
        // removed.
        std::filesystem::remove_all(std::filesystem::path(directory).parent_path(), ignored);
        unsetenv("QUARN_GPG_ACCOUNT");
        unsetenv("QUARN_GPG_SIGNIN");
        DesktopPlayGames::ClearFactory();
        engine::FileUtils::reset();
    }
    // The line break and the quotes in the description need escaping in the header; written raw,
    // the line break would end the header early. The other values are fixed so that a test can
    // compare them after reading back.
    static StoredSnapshot Slot(const std::string& text, int64_t played) {
        StoredSnapshot slot;
        slot.bytes.assign(text.begin(), text.end());
        slot.description = "5 hours\nof \"play\"";
        slot.playedTimeMs = played;
        slot.progressValue = 3;
        slot.lastModifiedMs = 1700000000000;
        return slot;
    }
    std::string directory;
};

} // namespace

TEST_F(FileSnapshotStoreTest, KeepsOneFilePerSlotThatAnotherStoreReadsBack) {
    // The explicit length carries the string past its inner zero byte: 6 letters, a line feed, the
    // zero, 0xff and the 6 characters of " block" make 15, and the literal's closing zero is the
    // 16th.
    std::string bytes("binary\n\0\xff block", 16);
    {
        FileSnapshotStore store(directory);
        ASSERT_TRUE(store.Put("save", Slot(bytes, 360000000)));
    }
    EXPECT_TRUE(std::filesystem::exists(directory + "/save.snapshot"));
    // The first store is gone, so what follows can only come from the file.
    FileSnapshotStore again(directory);
    StoredSnapshot slot;
    ASSERT_TRUE(again.Find("save", slot));
    EXPECT_EQ(std::string(slot.bytes.begin(), slot.bytes.end()), bytes);
    EXPECT_EQ(slot.playedTimeMs, 360000000);
    EXPECT_EQ(slot.description, "5 hours\nof \"play\"");
    EXPECT_EQ(slot.progressValue, 3);
    EXPECT_EQ(slot.lastModifiedMs, 1700000000000);
    EXPECT_FALSE(again.Find("other", slot));
}

// Both stores refuse the same names, so code tried with the memory store meets the same rule.
// Letters, digits, hyphen and underscore pass; an empty name, dots, slashes and spaces do not.
TEST_F(FileSnapshotStoreTest, RefusesNamesThatAreNotPlainFileNames) {
    FileSnapshotStore store(directory);
    MemorySnapshotStore memory;
    for (const char* name : {"", "../escape", "a/b", "dot.name", "space name"}) {
        EXPECT_FALSE(store.Put(name, Slot("x", 1))) << name;
        EXPECT_FALSE(memory.Put(name, Slot("x", 1))) << name;
    }
    EXPECT_TRUE(store.Put("slot_2-b", Slot("x", 1)));
}

TEST_F(FileSnapshotStoreTest, AFileThatIsNotASlotIsNotFound) {
    std::vector<uint8_t> good = FileSnapshotStore::Encode(Slot("abc", 1));
    // The byte count has to match the header exactly, so one byte less and one byte more both
    // fail. The others are an empty file, a text without a header, fields of the wrong type, and
    // 100000 nested brackets, which have to end in a plain false and not exhaust the parser.
    std::vector<std::vector<uint8_t>> damaged = {
        {},
        {'n', 'o', ' ', 'h', 'e', 'a', 'd', 'e', 'r'},
        std::vector<uint8_t>(good.begin(), good.end() - 1), // shorter than its size
        [&] {
            std::vector<uint8_t> longer = good;
            longer.push_back('!');
            return longer;
        }(),
        [] {
            std::string text = "{\"played_time_ms\": \"x\", \"description\": 1}\nabc";
            return std::vector<uint8_t>(text.begin(), text.end());
        }(),
        [] {
            std::string text = std::string(100000, '[') + "\n";
            return std::vector<uint8_t>(text.begin(), text.end());
        }(),
    };
    StoredSnapshot slot;
    // Shows that the unchanged encoding is accepted, so the refusals below come from the damage.
    EXPECT_TRUE(FileSnapshotStore::Decode(good, slot));
    for (size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_FALSE(FileSnapshotStore::Decode(damaged[i], slot)) << "case " << i;
    }
}

TEST_F(FileSnapshotStoreTest, TheEnvironmentChoosesTheAccountOrTheFailingDefault) {
    engine::FileUtils::getInstance()->setWritablePath(
        std::filesystem::path(directory).parent_path().string());
    // Without an account in the environment nothing is installed, and the builder falls back to
    // services that fail.
    EXPECT_EQ(DesktopPlayGames::InstallFromEnvironment(), nullptr);
    EXPECT_NE(dynamic_cast<kvGPGNoServices*>(kvGPGServices::Builder().Create().get()), nullptr);

    setenv("QUARN_GPG_ACCOUNT", "Ada", 1);
    // With "ui" the silent sign-in is set to fail and the one through the screen to succeed, which
    // makes a player sign in by hand.
    setenv("QUARN_GPG_SIGNIN", "ui", 1);
    std::shared_ptr<DesktopPlayGames> account = DesktopPlayGames::InstallFromEnvironment();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->PlayerName(), "Ada");
    // An assert, because the next line reads the optional's value.
    ASSERT_TRUE(account->GetSettings().silentSignIn.has_value());
    EXPECT_FALSE(IsSuccess(*account->GetSettings().silentSignIn));
    EXPECT_TRUE(IsSuccess(account->GetSettings().uiSignIn));
    std::unique_ptr<kvGPGServices> services = kvGPGServices::Builder().EnableSnapshots().Create();
    EXPECT_NE(dynamic_cast<DesktopGameServices*>(services.get()), nullptr);
    services.reset();
    // The slot folder exists although no slot has been saved.
    EXPECT_TRUE(std::filesystem::is_directory(directory));
}

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    return engine::FileUtils::getInstance()->getDataFromFile(path);
}

void WriteBytes(const std::string& path, const std::string& text) {
    engine::FileUtils::getInstance()->writeDataDurably(std::vector<uint8_t>(text.begin(), text.end()), path);
}

} // namespace

TEST_F(FileSnapshotStoreTest, AFileThatDoesNotReadBackIsKeptAsideAndReportedDamaged) {
    FileSnapshotStore store(directory);
    const std::string path = directory + "/save.snapshot";
    // A torn header, then a second damaged copy: neither may be lost nor written over.
    const std::vector<std::string> damaged = {"{\"played_time_ms\": 36", "not a slot at all\n"};
    for (size_t i = 0; i < damaged.size(); ++i) {
        // The path is free in the second round because the lookup of the first moved the file
        // away.
        WriteBytes(path, damaged[i]);
        StoredSnapshot slot;
        EXPECT_EQ(store.Lookup("save", slot), SnapshotStore::Found::DAMAGED) << "case " << i;
        EXPECT_FALSE(std::filesystem::exists(path)) << "case " << i;
        // Copies are numbered from the second on: ".damaged", then ".damaged-1". The directory
        // further down becomes ".damaged-2".
        std::string aside = path + ".damaged" + (i == 0 ? "" : "-" + std::to_string(i));
        std::vector<uint8_t> kept = FileBytes(aside);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged[i]) << aside;
        // DAMAGED is reported once per damaged file. After that the name is free and the slot
        // counts as not there.
        EXPECT_EQ(store.Lookup("save", slot), SnapshotStore::Found::MISSING) << "case " << i;
    }
    // A directory where the slot file should be is no slot either.
    std::filesystem::create_directory(path);
    StoredSnapshot slot;
    EXPECT_EQ(store.Lookup("save", slot), SnapshotStore::Found::DAMAGED);
    EXPECT_TRUE(std::filesystem::is_directory(path + ".damaged-2"));
}

TEST_F(FileSnapshotStoreTest, OpeningADamagedSlotFailsAndLeavesNoEmptySlotInItsPlace) {
    const std::string path = directory + "/save.snapshot";
    auto account = std::make_shared<DesktopPlayGames>(std::make_unique<FileSnapshotStore>(directory),
                                                      DesktopPlayGames::Mode::MANUAL);
    // The factory has to be in place before Create, which asks it for the services.
    DesktopPlayGames::InstallFactory(account);
    std::unique_ptr<kvGPGServices> services = kvGPGServices::Builder().EnableSnapshots().Create();
    // In manual mode this is what completes the silent sign-in.
    account->RunPending();
    ASSERT_TRUE(account->IsSignedIn());

    const std::string damaged = "{\"played_time_ms\": 3600000, \"descr";
    WriteBytes(path, damaged);
    // The optional tells a callback that did not run, nullopt, from one that reported failure,
    // false. RunPending is called before the lambda returns because the callback writes to its
    // local variable.
    auto open = [&] {
        std::optional<bool> opened;
        services->Open("save", kvGPGConflictPolicy::LONGEST_PLAYTIME,
                       [&](kvGPGStatus status, kvGPGSnapshotMetadata) { opened = IsSuccess(status); });
        account->RunPending();
        return opened;
    };
    // The failed open moves the damaged file aside. Had it created an empty slot instead, the
    // player's progress would seem to be gone without any error.
    EXPECT_EQ(open(), std::optional<bool>(false));
    EXPECT_FALSE(std::filesystem::exists(path)) << "no empty slot written over the damaged one";
    std::vector<uint8_t> kept = FileBytes(path + ".damaged");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged);

    // Once the damaged copy is aside, the slot starts afresh (and the copy stays where it is).
    EXPECT_EQ(open(), std::optional<bool>(true));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(FileBytes(path + ".damaged").size(), damaged.size());
}
