/*
 * Tests the save block and the logic that stores and loads it, without touching the disk. A block
 * is the serialized text followed by four check bytes; loading verifies those bytes, then the
 * text, and asks the store for an older block while it has one. A vector store covers plain round
 * trips, and a scripted store hands out prepared blocks and counts calls, which shows how often
 * loading retried. The remaining tests cover writing to several stores at once and the lifetime of
 * the service object.
 */
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWMultiWrapper.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"
#include "kvlib/save/kvSerializer.h"

#include "kvlib/data/kvScramblerKeys.h"

#include "tests/kvlib/save/TestRecords.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Integrity(const Bytes& text) {
    Bytes out;
    kvSave::_ComputeIntegrityValue(text, out);
    return out;
}

// Hands out scripted blocks; CanTryAgain says whether more remain.
class ScriptedStore : public kvSaveRWWrapper {
  public:
    explicit ScriptedStore(std::deque<Bytes> blocks) : _blocks(std::move(blocks)) {}
    void Init() override { ++inits; }
    // Keeps the block even when it is told to fail, so a test can see that a failing store was
    // reached.
    bool Save(const Bytes& bytes) override {
        saved.push_back(bytes);
        return saveResult;
    }
    // Counts the call before looking for a block, so failed loads are included; bytes stays
    // unchanged when nothing is left.
    bool Load(Bytes& bytes) override {
        ++loads;
        if (_blocks.empty()) {
            return false;
        }
        bytes = _blocks.front();
        _blocks.pop_front();
        return true;
    }
    // Looks at what remains after the last Load, so it turns false as soon as the final block has
    // been handed out.
    bool CanTryAgain() override { return !_blocks.empty(); }

    int inits = 0;
    int loads = 0;
    bool saveResult = true;
    std::vector<Bytes> saved;

  private:
    std::deque<Bytes> _blocks;
};

Bytes BlockOf(kvSerializable& record) {
    return kvSave::MakeBlock(kvSerializer::Serialize(record));
}

} // namespace

TEST(kvSaveIntegrity, EmptyTextGivesTheSeeds) {
    EXPECT_EQ(Integrity({}), (Bytes{kvScramblerKeys::SAVE_SEED_A, kvScramblerKeys::SAVE_SEED_B,
                                    kvScramblerKeys::SAVE_SEED_C, kvScramblerKeys::SAVE_SEED_D}));
    // Offset 0 is a multiple of 2, 3 and 5, so a single byte is mixed into all four check bytes.
    const uint8_t x = 0x41;
    EXPECT_EQ(Integrity({x}), (Bytes{static_cast<uint8_t>(x ^ kvScramblerKeys::SAVE_SEED_A),
                                     static_cast<uint8_t>(x ^ kvScramblerKeys::SAVE_SEED_B),
                                     static_cast<uint8_t>(x ^ kvScramblerKeys::SAVE_SEED_C),
                                     static_cast<uint8_t>(x ^ kvScramblerKeys::SAVE_SEED_D)}));
}

TEST(kvSaveIntegrity, EachByteCoversItsOffsets) {
    // A byte at offset k changes A always, B when k is even, C when k % 3 == 0, D when k % 5 == 0.
    Bytes text(31, 'a');
    // With 31 bytes the offsets run from 0 to 30, a full cycle of 2, 3 and 5 plus its repeat.
    // Offset 6, for example, must change the first three values and leave the fourth alone.
    Bytes base = Integrity(text);
    for (size_t k = 0; k < text.size(); ++k) {
        Bytes changed = text;
        changed[k] ^= 0x10;
        Bytes value = Integrity(changed);
        EXPECT_NE(value[0], base[0]) << k;
        // Comparing two truth values checks both directions: the byte changes at the offsets it
        // covers and stays the same at the others.
        EXPECT_EQ(value[1] != base[1], k % 2 == 0) << k;
        EXPECT_EQ(value[2] != base[2], k % 3 == 0) << k;
        EXPECT_EQ(value[3] != base[3], k % 5 == 0) << k;
    }
}

TEST(kvSaveIntegrity, CheckAcceptsOnlyMatchingBlocks) {
    Bytes text = {'{', '}', '\n'};
    Bytes block = kvSave::MakeBlock("{}\n");
    Bytes data = {'o', 'l', 'd'};
    ASSERT_TRUE(kvSave::_CheckIntegrity(block, &data));
    EXPECT_EQ(data, text);
    EXPECT_TRUE(kvSave::_CheckIntegrity(block, nullptr));
    // Checking a block into itself leaves it whole.
    Bytes self = block;
    // Source and target are the same vector here, so the text must not be cut out of it while it
    // is still being read.
    EXPECT_TRUE(kvSave::_CheckIntegrity(self, &self));
    EXPECT_EQ(self, block);

    // The block has 7 bytes, 3 of text and 4 of check, so the loop damages each part in turn; a
    // failed check must leave the output alone.
    for (size_t k = 0; k < block.size(); ++k) {
        Bytes damaged = block;
        damaged[k] ^= 0x01;
        Bytes untouched = {'o'};
        EXPECT_FALSE(kvSave::_CheckIntegrity(damaged, &untouched)) << k;
        EXPECT_EQ(untouched, Bytes{'o'});
    }
    // Fewer than 4 bytes cannot hold the check bytes, and the size must be tested before 4 is
    // subtracted from it.
    for (size_t size = 0; size < 4; ++size) {
        EXPECT_FALSE(
            kvSave::_CheckIntegrity(Bytes(block.begin(), block.begin() + static_cast<long>(size)), nullptr));
    }
    // With the last byte gone, the final four are the line feed and three check bytes, so they no
    // longer match the text before them.
    EXPECT_FALSE(kvSave::_CheckIntegrity(Bytes(block.begin(), block.end() - 1), nullptr));
}

TEST(kvSave, VectorStoreRoundTrip) {
    AllFields record;
    record.i.single = 1234;
    record.s.vector = {"a", "b"};
    Bytes bytes;
    kvSaveRWWrapperVector store(bytes);
    ASSERT_TRUE(kvSave::Save(store, record));
    EXPECT_EQ(bytes, BlockOf(record));
    // The block is the JSON text, ending with a line feed, then the 4 integrity bytes.
    std::string text = kvSerializer::Serialize(record);
    ASSERT_EQ(bytes.size(), text.size() + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end() - 4), text);

    AllFields loaded;
    ASSERT_TRUE(kvSave::Load(store, loaded));
    EXPECT_TRUE(loaded == record);
}

TEST(kvSave, FailedLoadLeavesTheRecordUntouched) {
    AllFields record;
    record.i.vector = {1, 2};
    Bytes good = BlockOf(record);
    Bytes flipped = good;
    flipped[3] ^= 0x20;
    // In order: no bytes, fewer than the check bytes need, one flipped bit, and a missing last
    // byte.
    const Bytes cases[] = {Bytes{}, Bytes{1, 2, 3}, flipped, Bytes(good.begin(), good.end() - 1)};
    for (const Bytes& bad : cases) {
        Bytes bytes = bad;
        kvSaveRWWrapperVector store(bytes);
        AllFields target;
        target.i.vector = {9};
        target.i.single = 5;
        EXPECT_FALSE(kvSave::Load(store, target)) << bad.size();
        EXPECT_EQ(target.i.vector, std::vector<int32_t>{9});
        EXPECT_EQ(target.i.single, 5);
    }
}

// Blocks whose check bytes match but whose text is not the record: each is damage (two flips of
// one bit cancel out in the check), so the load fails and the record keeps every member.
TEST(kvSave, ValidCheckBytesAroundATextThatIsNotTheRecordAreDamage) {
    AllFields sample;
    sample.i.single = 4;
    std::string good = kvSerializer::Serialize(sample);
    // The same bit flipped twice, 30 bytes apart: the check bytes stay the same.
    const size_t at = good.find("\"i\"");
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at + 30, good.size());
    Bytes flippedBlock = kvSave::MakeBlock(good);
    // Adding 30 keeps the remainders by 2, 3 and 5, so both flips hit the same check bytes and
    // cancel wherever the key is found. The first turns the key's opening quote, 0x22, into 0x26,
    // an ampersand, which breaks the JSON.
    flippedBlock[at] ^= 0x04;
    flippedBlock[at + 30] ^= 0x04;
    ASSERT_TRUE(kvSave::_CheckIntegrity(flippedBlock, nullptr));
    const std::string flipped(flippedBlock.begin(), flippedBlock.end() - kvSave::INTEGRITY_SIZE);
    // Besides broken JSON, the list has an array, an object with no key of the record, extra text
    // after a complete object, and brackets nested 100000 deep, which the parser must refuse
    // without exhausting the stack.
    const std::string texts[] = {"",          "this is not json",      "[1,2]", "{\"unknown\":1}", flipped,
                                 good + "{}", std::string(100000, '[')};
    for (const std::string& text : texts) {
        Bytes bytes = kvSave::MakeBlock(text);
        kvSaveRWWrapperVector store(bytes);
        AllFields record;
        record.i.single = 5;
        record.i.vector = {1};
        EXPECT_FALSE(kvSave::Load(store, record)) << text.substr(0, 80);
        EXPECT_FALSE(kvSave::IsValidBlock(bytes, record)) << text.substr(0, 80);
        EXPECT_EQ(record.i.single, 5) << text.substr(0, 80);
        EXPECT_EQ(record.i.vector, std::vector<int32_t>{1}) << text.substr(0, 80);
    }
    Bytes bytes = kvSave::MakeBlock(good);
    // The undamaged text passes, which shows that the refusals above come from the texts and not
    // from the way the blocks are built.
    EXPECT_TRUE(kvSave::IsValidBlock(bytes, sample));
}

// A block whose record has one member of the wrong shape still loads, that member aside; but it is
// no good block, so a rotating store keeps it aside rather than over an older copy.
TEST(kvSave, ABlockWithOneMemberOfTheWrongShapeLoadsTheRestAndCountsAsDamaged) {
    // The first text has an array where a single number belongs, the second a number where a
    // vector belongs; both carry a correct s.
    for (const char* text : {R"({"i":[1],"s":"kept"})", R"({"i_vector":5,"s":"kept"})"}) {
        Bytes bytes = kvSave::MakeBlock(text);
        kvSaveRWWrapperVector store(bytes);
        AllFields record;
        record.i.single = 5;
        record.i.vector = {1};
        EXPECT_TRUE(kvSave::Load(store, record)) << text;
        EXPECT_EQ(record.s.single, "kept") << text;
        // This test is stricter than Load: one member of the wrong shape is enough to fail it.
        EXPECT_FALSE(kvSave::IsValidBlock(bytes, record)) << text;
    }
}

TEST(kvSave, ADamagedNewestBlockWithValidCheckBytesFallsBackToTheOlderOne) {
    AllFields newest;
    newest.i.single = 3;
    AllFields older;
    older.i.single = 2;
    // The first text stops in the middle of an array, but its check bytes are computed for the cut
    // text, so only parsing can reject it.
    ScriptedStore store({kvSave::MakeBlock("{\"i\":3,\"i_vector\":[1,"), BlockOf(older)});
    AllFields loaded;
    ASSERT_TRUE(kvSave::Load(store, loaded));
    EXPECT_EQ(loaded.i.single, 2);
    EXPECT_EQ(store.loads, 2);
}

TEST(kvSave, LoadTriesOlderBlocksWhileTheStoreHasThem) {
    AllFields newest;
    newest.i.single = 3;
    Bytes damaged = BlockOf(newest);
    damaged[1] ^= 0x40;
    AllFields older;
    older.i.single = 2;
    // One block fails the check, the next is too short to have one, and the third is good, which
    // makes three loads after a single Init.
    ScriptedStore store({damaged, Bytes{0, 1}, BlockOf(older)});
    AllFields loaded;
    ASSERT_TRUE(kvSave::Load(store, loaded));
    EXPECT_EQ(loaded.i.single, 2);
    EXPECT_EQ(store.inits, 1);
    EXPECT_EQ(store.loads, 3);

    // When the store runs out, Load gives up after trying each block once.
    ScriptedStore allBad({damaged, damaged});
    EXPECT_FALSE(kvSave::Load(allBad, loaded));
    EXPECT_EQ(allBad.loads, 2);
}

TEST(kvSave, FailedStoreIsLogged) {
    ScriptedStore store({});
    store.saveResult = false;
    AllFields record;
    engine::LogCapture log;
    EXPECT_FALSE(kvSave::Save(store, record));
    EXPECT_TRUE(log.contains("error saving kvSaveData"));
    EXPECT_EQ(store.inits, 1);
}

TEST(kvSaveMulti, WritesToEveryStoreUntilOneFails) {
    AllFields record;
    ScriptedStore first({});
    ScriptedStore failing({});
    failing.saveResult = false;
    ScriptedStore last({});

    kvSaveRWMultiWrapper none;
    // With no stores there is nothing that can fail, so the save counts as done.
    EXPECT_TRUE(kvSave::Save(none, record));

    kvSaveRWMultiWrapper multi;
    multi.Add(&first);
    multi.Add(&failing);
    multi.Add(&last);
    EXPECT_FALSE(kvSave::Save(multi, record));
    // The failing store did get the block, but its result ends the loop, so the last store
    // receives nothing.
    EXPECT_EQ(first.saved.size(), 1u);
    EXPECT_EQ(failing.saved.size(), 1u);
    EXPECT_TRUE(last.saved.empty());
    // The stores inside are not initialised by the fan-out.
    EXPECT_EQ(first.inits, 0);

    kvSaveRWMultiWrapper good;
    good.Add(&first);
    good.Add(&last);
    EXPECT_TRUE(kvSave::Save(good, record));
    EXPECT_EQ(last.saved.size(), 1u);
    // Index 1 is the block from this second save, as first already holds one from the failed
    // attempt.
    EXPECT_EQ(last.saved[0], first.saved[1]);
}

TEST(kvSaveMulti, CannotBeRead) {
    kvSaveRWMultiWrapper multi;
    AllFields record;
    engine::LogCapture log;
    // Reading through the fan-out must fail with a log message, as it only passes writes on.
    EXPECT_FALSE(kvSave::Load(multi, record));
    EXPECT_TRUE(log.contains("only write is supported"));
}

TEST(kvSave, ServiceIsASingleton) {
    // Get returns the live instance: the constructor sets it and the destructor at the end of the
    // inner block clears it. This holds only while no other kvSave exists in the process; the
    // static Save and Load used above need none.
    EXPECT_EQ(kvSave::Get(), nullptr);
    {
        kvSave save;
        EXPECT_EQ(kvSave::Get(), &save);
    }
    EXPECT_EQ(kvSave::Get(), nullptr);
}
