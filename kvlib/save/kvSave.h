#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/save/kvSaveRWWrapper.h"
#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

// Saves records as blocks that carry their own integrity value: the record's compact JSON text
// followed by 4 bytes A, B, C, D, where A is the XOR of every text byte, B of the bytes at even
// offsets, C at offsets divisible by 3 and D by 5, each starting from its own seed. The value
// detects damage; it is not a signature.
class kvSave : public kvManager {
  public:
    static constexpr size_t INTEGRITY_SIZE = 4;

    kvSave();
    ~kvSave() override;
    kvSave(const kvSave&) = delete;
    kvSave& operator=(const kvSave&) = delete;
    static kvSave* Get() { return _instance; }

    static bool Save(kvSaveRWWrapper& store, kvSerializable& record);
    // Reads blocks from the store until one passes the check and reads back as the record (the
    // store decides whether an older one can be tried) and fills the record from it. A failed
    // load leaves the record untouched.
    static bool Load(kvSaveRWWrapper& store, kvSerializable& record);

    // Whether a block passes the check bytes and holds a record of this kind that reads back.
    static bool IsValidBlock(const std::vector<uint8_t>& block, const kvSerializable& record);
    // The block for a record's JSON text.
    static std::vector<uint8_t> MakeBlock(const std::string& text);
    static void _ComputeIntegrityValue(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out);
    static void _ComputeIntegrityValue(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out);
    // True when the block ends with the integrity value of the bytes before it; then data (when
    // given) receives those bytes.
    static bool _CheckIntegrity(const std::vector<uint8_t>& block, std::vector<uint8_t>* data);

  private:
    static kvSave* _instance;
};
