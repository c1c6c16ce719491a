/*
 * Turns records into checked blocks and back. Save serialises the record, appends the integrity
 * bytes and hands the block to a store; Load asks the store for blocks until one passes the check
 * and also reads back as the record. IsValidBlock applies a similar two-stage test to a block the
 * store already holds, and Save lends it to the store for the duration of one write.
 */
#include "kvlib/save/kvSave.h"

#include "kvlib/data/kvScramblerKeys.h"
#include "kvlib/json/kvJsonReader.h"
#include "kvlib/save/kvSerializer.h"

#include "engine/core/Log.h"

#include <algorithm>

kvSave* kvSave::_instance = nullptr;

kvSave::kvSave() {
    if (_instance) {
        engine::log("already existing singleton");
    }
    _instance = this;
}

kvSave::~kvSave() {
    if (_instance == this) {
        _instance = nullptr;
    }
}

// The four bytes cover overlapping sets of offsets: offset 0 enters all of them, offset 6 enters
// a, b and c, offset 7 only a. For the text "{}" (0x7B, 0x7D) a becomes its seed XOR 0x06, and the
// others their seeds XOR 0x7B. Changing a seed or a divisor makes existing saves fail the check.
void kvSave::_ComputeIntegrityValue(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out) {
    uint8_t a = kvScramblerKeys::SAVE_SEED_A;
    uint8_t b = kvScramblerKeys::SAVE_SEED_B;
    uint8_t c = kvScramblerKeys::SAVE_SEED_C;
    uint8_t d = kvScramblerKeys::SAVE_SEED_D;
    for (size_t i = 0; i < size; ++i) {
        uint8_t byte = bytes[i];
        a ^= byte;
        if (i % 2 == 0) {
            b ^= byte;
        }
        if (i % 3 == 0) {
            c ^= byte;
        }
        if (i % 5 == 0) {
            d ^= byte;
        }
    }
    out.assign({a, b, c, d});
}

void kvSave::_ComputeIntegrityValue(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
    _ComputeIntegrityValue(bytes.data(), bytes.size(), out);
}

bool kvSave::_CheckIntegrity(const std::vector<uint8_t>& block, std::vector<uint8_t>* data) {
    // Guards the subtraction below, which would wrap around for a shorter block. Exactly four
    // bytes count as an empty text, whose integrity value is the four seeds.
    if (block.size() < INTEGRITY_SIZE) {
        return false;
    }
    size_t textSize = block.size() - INTEGRITY_SIZE;
    std::vector<uint8_t> expected;
    _ComputeIntegrityValue(block.data(), textSize, expected);
    if (!std::equal(expected.begin(), expected.end(),
                    block.begin() + static_cast<std::ptrdiff_t>(textSize))) {
        return false;
    }
    // Assigning a vector from its own range is undefined, so when data is the block itself it is
    // left whole, check bytes included.
    if (data && data != &block) {
        data->assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(textSize));
    }
    return true;
}

bool kvSave::IsValidBlock(const std::vector<uint8_t>& block, const kvSerializable& record) {
    std::vector<uint8_t> data;
    if (!_CheckIntegrity(block, &data)) return false;
    Json::Value root;
    return kvJsonReader::Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                               root) &&
           kvSerializer::IsRecordOf(root, record);
}

std::vector<uint8_t> kvSave::MakeBlock(const std::string& text) {
    std::vector<uint8_t> block(text.begin(), text.end());
    std::vector<uint8_t> integrity;
    _ComputeIntegrityValue(block, integrity);
    block.insert(block.end(), integrity.begin(), integrity.end());
    return block;
}

bool kvSave::Save(kvSaveRWWrapper& store, kvSerializable& record) {
    store.Init();
    // The check holds the record by reference, so it is valid only during this call; it is cleared
    // again below on success and failure alike.
    store.SetBlockCheck([&record](const std::vector<uint8_t>& held) { return IsValidBlock(held, record); });
    std::vector<uint8_t> block = MakeBlock(kvSerializer::Serialize(record));
    bool saved = store.Save(block);
    if (!saved) {
        engine::log("error saving kvSaveData");
    }
    store.SetBlockCheck(nullptr);
    return saved;
}

bool kvSave::Load(kvSaveRWWrapper& store, kvSerializable& record) {
    store.Init();
    std::vector<uint8_t> block;
    std::vector<uint8_t> data;
    // The store moves on by itself after each block it returns. CanTryAgain has to be asked before
    // the next Load, because a store may use that call to permit it; a store that keeps the
    // default answer of false gets one attempt.
    while (store.Load(block)) {
        // A block can pass the check bytes and still be damaged (two flips of one bit cancel
        // out); only a record that reads back counts as loaded.
        if (_CheckIntegrity(block, &data) &&
            kvSerializer::Unserialize(std::string(data.begin(), data.end()), record)) {
            return true;
        }
        engine::log("save block damaged, trying an older copy");
        if (!store.CanTryAgain()) {
            return false;
        }
        block.clear();
    }
    return false;
}
