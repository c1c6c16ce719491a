/*
 * Tests the store that keeps a save in rotating files: current, new and previous. A save writes
 * the new file, moves a good current one to previous and renames the new one into place; a load
 * tries current, then new, then previous. Each record carries a generation number, so a test can
 * tell which file was read, and raw file bytes are compared with blocks encoded by the fixture.
 * The tests set up files by hand to imitate interrupted saves, damage and failed renames.
 */
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWMultiWrapper.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"
#include "kvlib/save/kvSerializer.h"

#include "kvlib/data/kvGenerics.h"

#include "tests/kvlib/data/TempDirectory.h"
#include "tests/kvlib/save/TestRecords.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The generation goes into a number and a string, so files of different generations differ in
// content and a loaded record tells where it came from.
AllFields Record(int32_t generation) {
    AllFields record;
    record.i.single = generation;
    record.s.vector = {"gen" + std::to_string(generation)};
    return record;
}

class kvSaveRotatingFiles : public ::testing::Test {
  protected:
    std::string Current() { return _dir.File("slot.sav"); }
    std::string New() { return _dir.File("slotnew.sav"); }
    std::string Previous() { return _dir.File("slotprevious.sav"); }
    std::string Damaged() { return _dir.File("slotdamaged.sav"); }

    bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    Bytes Raw(const std::string& path) { return engine::FileUtils::getInstance()->getDataFromFile(path); }
    // A failed ASSERT here returns from this helper only; the calling test goes on with its next
    // line.
    void WriteRaw(const std::string& path, const Bytes& bytes) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeDataToFile(bytes, path));
    }
    // The scrambled file for a record's block, as the store writes it.
    Bytes FileOf(int32_t generation) {
        // Follows the same steps as a save: serialize, append the check bytes, then scramble.
        // Damage that must get past the check bytes has to be made before the last step.
        AllFields record = Record(generation);
        Bytes bytes = kvSave::MakeBlock(kvSerializer::Serialize(record));
        kvGenerics::EncodeKV(bytes, KVFILE_SCRAMBLED);
        return bytes;
    }
    // Returns the generation read, or -1 when the load fails, because a failed load leaves the
    // record as it was. The result of the load itself goes to ok if one is given.
    int32_t LoadGeneration(kvSaveRWWrapperFilename& store, bool* ok = nullptr) {
        AllFields record = Record(-1);
        bool loaded = kvSave::Load(store, record);
        if (ok) {
            *ok = loaded;
        }
        return record.i.single;
    }

    // Declared before the store, so the directory exists when the store is built and outlives it.
    TempDirectory _dir;
    kvSaveRWWrapperFilename _store{"slot", KVFILE_SCRAMBLED};
};

} // namespace

TEST_F(kvSaveRotatingFiles, FileNamesJoinWritablePathNameAndSuffix) {
    EXPECT_EQ(_store._ComputeFileName(kvSaveRWWrapperFilename::FILE_CURRENT), Current());
    EXPECT_EQ(_store._ComputeFileName(kvSaveRWWrapperFilename::FILE_NEW), New());
    EXPECT_EQ(_store._ComputeFileName(kvSaveRWWrapperFilename::FILE_PREVIOUS), Previous());
}

TEST_F(kvSaveRotatingFiles, DefaultNameIsTheGameShortNameOrSave) {
    EXPECT_EQ(kvSaveRWWrapperFilename(nullptr, KVFILE_PLAIN).GetName(), "save");
    kvGenerics::SetGameInfo("quarn", "and", "pkg");
    EXPECT_EQ(kvSaveRWWrapperFilename(nullptr, KVFILE_PLAIN).GetName(), "quarn");
    // The game info is shared by the whole process, so it is emptied again for the tests that
    // follow.
    kvGenerics::SetGameInfo("", "and", "");
}

TEST_F(kvSaveRotatingFiles, NoFilesMeansNoLoadAndAnUntouchedRecord) {
    // Starts as true, so the false below must have been written by the load.
    bool ok = true;
    EXPECT_EQ(LoadGeneration(_store, &ok), -1);
    EXPECT_FALSE(ok);
}

TEST_F(kvSaveRotatingFiles, SavesRotateCurrentIntoPrevious) {
    AllFields first = Record(1);
    AllFields second = Record(2);
    // The first save has no current file to rotate, which is why no previous one appears until the
    // second.
    ASSERT_TRUE(kvSave::Save(_store, first));
    EXPECT_TRUE(Exists(Current()));
    EXPECT_FALSE(Exists(Previous()));
    ASSERT_TRUE(kvSave::Save(_store, second));
    EXPECT_FALSE(Exists(New()));
    // Stored scrambled: the file is not the block, but decodes to it.
    EXPECT_EQ(Raw(Current()), FileOf(2));
    EXPECT_EQ(Raw(Previous()), FileOf(1));
    EXPECT_EQ(LoadGeneration(_store), 2);
}

TEST_F(kvSaveRotatingFiles, RecoveryOrderIsCurrentThenNewThenPrevious) {
    Bytes damaged = FileOf(3);
    damaged[5] ^= 0x04; // one flipped text byte
    struct Case {
        const char* name;
        bool current, fresh, previous;
        bool currentDamaged;
        bool ok;
        int32_t expected;
    };
    // The expected number names the file that was read: 3 is current, 4 is new, 2 is previous, and
    // -1 means none could be loaded.
    const Case cases[] = {
        {"current only", true, false, false, false, true, 3},
        {"interrupted save: current wins over new", true, true, true, false, true, 3},
        {"current damaged: new is read", true, true, true, true, true, 4},
        {"current damaged, no new: previous", true, false, true, true, true, 2},
        {"current missing: new", false, true, true, false, true, 4},
        {"only previous", false, false, true, false, true, 2},
        {"damaged current only", true, false, false, true, false, -1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Current());
        std::filesystem::remove(New());
        std::filesystem::remove(Previous());
        if (c.current) {
            WriteRaw(Current(), c.currentDamaged ? damaged : FileOf(3));
        }
        if (c.fresh) {
            WriteRaw(New(), FileOf(4));
        }
        if (c.previous) {
            WriteRaw(Previous(), FileOf(2));
        }
        // Starts as the opposite of the expected result, so a value that was never written fails
        // the check.
        bool ok = !c.ok;
        EXPECT_EQ(LoadGeneration(_store, &ok), c.expected) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
    }
}

// The kinds of damage a current file can carry: each is loaded past, and the next save keeps it
// aside instead of rotating it over the good previous copy.
TEST_F(kvSaveRotatingFiles, ADamagedCurrentFileNeverReplacesTheGoodPreviousOne) {
    // The same bit flipped twice, 30 bytes apart, inside the text: the check bytes still match.
    AllFields three = Record(3);
    // Offsets 1 and 31 differ by 30, a multiple of 2, 3 and 5, so each check byte covers both or
    // neither. Here only the first covers them, and 0x10 xor 0x10 cancels out. The flips come
    // before the scrambling because the check runs on the decoded block.
    Bytes twoFlips = kvSave::MakeBlock(kvSerializer::Serialize(three));
    twoFlips[1] ^= 0x10;
    twoFlips[31] ^= 0x10;
    ASSERT_TRUE(kvSave::_CheckIntegrity(twoFlips, nullptr));
    kvGenerics::EncodeKV(twoFlips, KVFILE_SCRAMBLED);
    Bytes oneFlip = FileOf(3);
    oneFlip[5] ^= 0x04;
    const Bytes whole = FileOf(3);
    const Bytes cutShort(whole.begin(), whole.begin() + 10);
    // The check bytes are computed for this very text, so they match; the block is bad only
    // because its JSON is an array and a record is an object.
    Bytes notTheRecord = kvSave::MakeBlock("[3]\n");
    kvGenerics::EncodeKV(notTheRecord, KVFILE_SCRAMBLED);
    struct Case {
        const char* name;
        Bytes current;
    };
    const Case cases[] = {
        {"check bytes fooled by two flips", twoFlips},
        {"one flipped byte", oneFlip},
        {"a valid block that is not the record", notTheRecord},
        {"cut short", cutShort},
    };
    for (const Case& c : cases) {
        // The damaged copy is removed too, or the one kept by the previous case could satisfy the
        // checks of this one.
        for (const std::string& file : {Current(), New(), Previous(), Damaged()})
            std::filesystem::remove(file);
        WriteRaw(Current(), c.current);
        WriteRaw(Previous(), FileOf(2));
        bool ok = false;
        EXPECT_EQ(LoadGeneration(_store, &ok), 2) << c.name;
        EXPECT_TRUE(ok) << c.name;

        // Capturing starts after the load, so the message searched for below must come from the
        // save.
        engine::LogCapture log;
        AllFields next = Record(5);
        // Generation 5 becomes current, but the file it replaces goes to the damaged name, so
        // previous still holds 2.
        ASSERT_TRUE(kvSave::Save(_store, next)) << c.name;
        EXPECT_EQ(Raw(Current()), FileOf(5)) << c.name;
        EXPECT_EQ(Raw(Previous()), FileOf(2)) << c.name;
        EXPECT_EQ(Raw(Damaged()), c.current) << c.name;
        EXPECT_TRUE(log.contains("is damaged: kept aside as " + Damaged())) << c.name;

        // The save after that rotates as usual; the damaged copy stays where it was put.
        AllFields after = Record(6);
        // The current file is now a good one, generation 5, so it may replace the 2 in previous.
        ASSERT_TRUE(kvSave::Save(_store, after)) << c.name;
        EXPECT_EQ(Raw(Previous()), FileOf(5)) << c.name;
        EXPECT_EQ(Raw(Damaged()), c.current) << c.name;
    }
}

TEST_F(kvSaveRotatingFiles, LeftoversOfAnInterruptedWriteAreRemovedAndNothingElse) {
    WriteRaw(Current(), FileOf(1));
    // A leftover is one of the store's three file names followed by .tmp- and exactly six
    // characters. The names to keep break one part each: another save's name, five characters,
    // eight characters, or no such pattern at all.
    const std::string leftovers[] = {_dir.File("slot.sav.tmp-Ab12Cd"), _dir.File("slotnew.sav.tmp-zzzzzz"),
                                     _dir.File("slotprevious.sav.tmp-000000")};
    const std::string kept[] = {_dir.File("other.sav.tmp-Ab12Cd"), _dir.File("slot.sav.tmp-short"),
                                _dir.File("slot.sav.tmp-toolong1"), _dir.File("notes.txt")};
    for (const std::string& file : leftovers)
        WriteRaw(file, Bytes{1, 2, 3});
    for (const std::string& file : kept)
        WriteRaw(file, Bytes{1, 2, 3});
    engine::LogCapture log;
    _store.RemoveLeftovers();
    for (const std::string& file : leftovers)
        EXPECT_FALSE(Exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_TRUE(Exists(file)) << file;
    EXPECT_TRUE(Exists(Current()));
    EXPECT_TRUE(log.contains("left by an interrupted save"));
}

TEST_F(kvSaveRotatingFiles, CanTryAgainReflectsWhatRemains) {
    // No new file exists, so the first load reads current and the second passes over the gap to
    // previous. After that nothing older remains and CanTryAgain must say no.
    WriteRaw(Current(), FileOf(3));
    WriteRaw(Previous(), FileOf(2));
    Bytes bytes;
    _store.Init();
    ASSERT_TRUE(_store.Load(bytes));
    EXPECT_TRUE(_store.CanTryAgain());
    ASSERT_TRUE(_store.Load(bytes));
    // The store hands out the decoded block.
    AllFields previous = Record(2);
    EXPECT_EQ(bytes, kvSave::MakeBlock(kvSerializer::Serialize(previous)));
    EXPECT_FALSE(_store.CanTryAgain());
    EXPECT_EQ(_store.GetCurrent(), kvSaveRWWrapperFilename::FILE_PREVIOUS);

    // Loading again after a "no" is a misuse, reported but carried out.
    engine::LogCapture log;
    EXPECT_TRUE(_store.Load(bytes));
    EXPECT_TRUE(log.contains("should not load!"));

    // Init rewinds.
    _store.Init();
    // The cursor is one step past the file just read: reading current leaves it at FILE_NEW,
    // whether or not that file exists.
    ASSERT_TRUE(_store.Load(bytes));
    EXPECT_EQ(_store.GetCurrent(), kvSaveRWWrapperFilename::FILE_NEW);
}

TEST_F(kvSaveRotatingFiles, NextCurrentStopsAtExhausted) {
    // Five steps are more than the recovery order has, so the cursor must stay at the end value
    // instead of running past it.
    for (int i = 0; i < 5; ++i) {
        _store._NextCurrent();
    }
    EXPECT_EQ(_store.GetCurrent(), kvSaveRWWrapperFilename::FILE_EXHAUSTED);
    // The current file has an empty suffix, which gives slot.sav, while the others give
    // slotnew.sav and slotprevious.sav.
    EXPECT_STREQ(kvSaveRWWrapperFilename::_Enum2String(kvSaveRWWrapperFilename::FILE_CURRENT), "");
    EXPECT_STREQ(kvSaveRWWrapperFilename::_Enum2String(kvSaveRWWrapperFilename::FILE_NEW), "new");
    EXPECT_STREQ(kvSaveRWWrapperFilename::_Enum2String(kvSaveRWWrapperFilename::FILE_PREVIOUS), "previous");
}

TEST_F(kvSaveRotatingFiles, FailedWriteTouchesNoOtherFile) {
    AllFields first = Record(1);
    AllFields second = Record(2);
    ASSERT_TRUE(kvSave::Save(_store, first));
    ASSERT_TRUE(kvSave::Save(_store, second));
    // A directory where the new file should go makes its write fail.
    std::filesystem::create_directory(New());
    AllFields third = Record(3);
    engine::LogCapture log;
    // The new file is written before any rotation, so a failure at that point leaves generations 2
    // and 1 where they were.
    EXPECT_FALSE(kvSave::Save(_store, third));
    EXPECT_TRUE(log.contains("error saving kvSaveData"));
    EXPECT_EQ(Raw(Current()), FileOf(2));
    EXPECT_EQ(Raw(Previous()), FileOf(1));
}

TEST_F(kvSaveRotatingFiles, FailedFinalRenameReportsFailureAndKeepsTheNewFile) {
    AllFields first = Record(1);
    ASSERT_TRUE(kvSave::Save(_store, first));
    std::filesystem::remove(Current());
    // The new file cannot be renamed over a directory.
    std::filesystem::create_directory(Current());
    AllFields second = Record(2);
    // The data reached the new file and only the last rename failed. The save reports false, yet
    // the new file must stay, as it holds the only copy of generation 2.
    EXPECT_FALSE(kvSave::Save(_store, second));
    EXPECT_EQ(Raw(New()), FileOf(2));
    // The recovery order reads it second.
    EXPECT_EQ(LoadGeneration(_store), 2);
}

TEST_F(kvSaveRotatingFiles, DeleteAllRemovesTheThreeFiles) {
    WriteRaw(Current(), FileOf(1));
    WriteRaw(New(), FileOf(1));
    WriteRaw(Previous(), FileOf(1));
    WriteRaw(_dir.File("other.sav"), FileOf(1));
    _store.TEST_DeleteAll();
    EXPECT_FALSE(Exists(Current()));
    EXPECT_FALSE(Exists(New()));
    EXPECT_FALSE(Exists(Previous()));
    EXPECT_TRUE(Exists(_dir.File("other.sav")));
    // Covers the call when there is nothing left to delete.
    _store.TEST_DeleteAll();
}

TEST_F(kvSaveRotatingFiles, MultiStoreFillsTheVectorWithTheUnscrambledBlock) {
    AllFields record = Record(7);
    Bytes cloud;
    kvSaveRWWrapperVector vectorStore(cloud);
    kvSaveRWMultiWrapper multi;
    // The file store comes first on purpose: the vector after it must still receive the plain
    // block, so scrambling may not change the bytes the stores share. The order also matters for
    // the failure case below, where the vector must not be reached.
    multi.Add(&_store);
    multi.Add(&vectorStore);
    ASSERT_TRUE(kvSave::Save(multi, record));
    EXPECT_EQ(cloud, kvSave::MakeBlock(kvSerializer::Serialize(record)));
    EXPECT_EQ(Raw(Current()), FileOf(7));

    // When the file store fails, the vector is not written.
    std::filesystem::create_directory(New());
    Bytes before = cloud;
    AllFields other = Record(8);
    EXPECT_FALSE(kvSave::Save(multi, other));
    EXPECT_EQ(cloud, before);
}
