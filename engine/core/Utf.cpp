/*
 * Converts text between UTF-8, UTF-16 and UTF-32 around one strict decoder. Utf8Reader steps
 * through the bytes with decodeOne, and decodeAll drives a reader to feed a lambda that builds the
 * result or merely validates. The converters build into a local string and swap it into the output
 * only on success. The way back from UTF-16 joins surrogate pairs itself and encodes through
 * appendUtf8.
 */
#include "engine/core/Utf.h"

namespace engine {

namespace {

constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Decodes one sequence at `pos`; returns its length, or 0 when it is malformed.
size_t decodeOne(std::string_view text, size_t pos, char32_t& out) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    size_t length;
    char32_t value;
    // Smallest code point that needs this length. It exposes overlong forms: E0 80 80 decodes to
    // 0, which is below 0x800.
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) { // 0xC0 and 0xC1 could only start overlong forms
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0; // continuation byte, 0xC0/0xC1 or 0xF5..0xFF
    }
    // Written as a subtraction because the reader guarantees pos < size, so it cannot wrap.
    if (text.size() - pos < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > MAX_CODE_POINT || isSurrogate(value)) return 0;
    out = value;
    return length;
}

template <typename Append> bool decodeAll(std::string_view utf8, Append append) {
    Utf8Reader reader(utf8);
    char32_t c;
    while (reader.next(c))
        append(c);
    return !reader.failed();
}

} // namespace

bool Utf8Reader::next(char32_t& codePoint) {
    if (_failed || _pos >= _text.size()) return false;
    size_t length = decodeOne(_text, _pos, codePoint);
    if (length == 0) {
        // The failure is sticky and _pos stays put, so later calls keep returning false at the
        // same offset.
        _failed = true;
        return false;
    }
    _pos += length;
    return true;
}

bool appendUtf8(char32_t c, std::string& out) {
    if (c > MAX_CODE_POINT || isSurrogate(c)) return false;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}

bool utf8ToUtf16(std::string_view utf8, std::u16string& out) {
    std::u16string result;
    result.reserve(utf8.size());
    bool ok = decodeAll(utf8, [&](char32_t c) {
        if (c < 0x10000) {
            result += static_cast<char16_t>(c);
        } else {
            // Splits the 20 bits left after the subtraction: U+1F600 gives 0xF600, hence D83D and
            // DE00.
            c -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (c >> 10));
            result += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    });
    if (!ok) return false;
    out.swap(result);
    return true;
}

bool utf8ToUtf32(std::string_view utf8, std::u32string& out) {
    std::u32string result;
    result.reserve(utf8.size());
    if (!decodeAll(utf8, [&](char32_t c) { result += c; })) return false;
    out.swap(result);
    return true;
}

bool isValidUtf8(std::string_view utf8) {
    return decodeAll(utf8, [](char32_t) {});
}

bool utf16ToUtf8(std::u16string_view utf16, std::string& out) {
    std::string result;
    // Three bytes per unit is the upper bound, since a surrogate pair spends two units on four
    // bytes.
    result.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= utf16.size()) return false;
            char32_t low = utf16[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false; // low surrogate with no high one before it
        }
        // The result can be ignored: lone surrogates have returned already and a pair reaches at
        // most U+10FFFF.
        appendUtf8(c, result);
    }
    out.swap(result);
    return true;
}

} // namespace engine
