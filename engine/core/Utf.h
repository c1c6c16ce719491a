#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Strict conversions: overlong forms, surrogate code points in UTF-8, code points above U+10FFFF,
// stray continuation bytes, truncated sequences and unpaired UTF-16 surrogates are all rejected.
// On failure the output is left as it was.
bool utf8ToUtf16(std::string_view utf8, std::u16string& out);
bool utf16ToUtf8(std::u16string_view utf16, std::string& out);
bool utf8ToUtf32(std::string_view utf8, std::u32string& out);
bool isValidUtf8(std::string_view utf8);

// Appends the UTF-8 form of one code point; false (nothing appended) for surrogates and values
// beyond U+10FFFF.
bool appendUtf8(char32_t codePoint, std::string& out);

// Walks the code points of UTF-8 text:
//   Utf8Reader reader(text); char32_t c; while (reader.next(c)) ...; if (reader.failed()) ...
class Utf8Reader {
  public:
    explicit Utf8Reader(std::string_view text) : _text(text) {}

    // False at the end of the text or at the first malformed sequence (then failed() is true and
    // position() is the offset of the bad sequence).
    bool next(char32_t& codePoint);
    bool failed() const { return _failed; }
    bool atEnd() const { return _pos >= _text.size(); }
    size_t position() const { return _pos; }

  private:
    std::string_view _text;
    size_t _pos = 0;
    bool _failed = false;
};

} // namespace engine
