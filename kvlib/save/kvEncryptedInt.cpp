/*
 * Keeps the number only as masked decimal text: Set masks and prints, Get parses and unmasks.
 * Serialize and Unserialize move that text as it is, so the JSON holds the masked form too.
 */
#include "kvlib/save/kvEncryptedInt.h"

#include "kvlib/data/kvDecimal.h"
#include "kvlib/data/kvScramblerKeys.h"
#include "kvlib/save/kvSerializer.h"

namespace {

// XOR with the same mask undoes itself, so this one function serves both directions.
int32_t Mask(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) ^ kvScramblerKeys::ENCRYPTED_INT_MASK);
}

} // namespace

void kvEncryptedInt::Set(int32_t value) {
    _text = std::to_string(Mask(value));
}

int32_t kvEncryptedInt::Get() const {
    // A cleared value has no text at all; it reads as 0 rather than as the bare mask.
    if (_text.empty()) {
        return 0;
    }
    return Mask(kvDecimal::ParseLenient(_text));
}

void kvEncryptedInt::_Clear() {
    _text.clear();
}

void kvEncryptedInt::Serialize(Json::Value& out) {
    out = Json::Value(_text);
}

void kvEncryptedInt::Unserialize(Json::Value& in) {
    if (in.isNull()) {
        return;
    }
    _Clear();
    std::string text = kvSerializer::BasicTypeUnserialize<std::string>(in);
    if (text.empty()) {
        // Stores the masked text of 0, so the next save writes a normal number text, not an empty
        // one.
        Set(0);
    } else {
        _text = std::move(text);
    }
}
