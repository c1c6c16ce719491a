#pragma once

#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <string>

// A signed 32-bit value that never sits in memory or in a save in plain form: it keeps the
// decimal text of (value XOR a fixed mask). Register it as a nested record of its owner.
// Copies are independent values.
class kvEncryptedInt : public kvSerializable {
  public:
    kvEncryptedInt() { Set(0); }
    explicit kvEncryptedInt(int32_t value) { Set(value); }
    ~kvEncryptedInt() override = default;

    void Set(int32_t value);
    // Reads the stored text back; a tampered text never overflows (the number saturates).
    int32_t Get() const;
    void _Clear();

    // Writes the scrambled text as a JSON string; reading null changes nothing, reading an empty
    // text (or something with no text form) means 0.
    void Serialize(Json::Value& out) override;
    void Unserialize(Json::Value& in) override;

  private:
    std::string _text;
};
