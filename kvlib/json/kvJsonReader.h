#pragma once

#include <json/json.h>

#include <cstddef>
#include <string>
#include <string_view>

// The one way JSON from outside the program is read (saves, cloud blocks, levels, achievements,
// configuration answers, the tools' input files). A document over the size or depth limit, or one
// that does not parse, is refused with a readable reason; nothing here throws or aborts. The
// depth is checked before parsing, so a hostile document never reaches the parser's recursion.
class kvJsonReader {
  public:
    // Our own documents nest a handful of levels; this leaves room without letting a hostile one
    // recurse deeply.
    static constexpr unsigned DEFAULT_MAX_DEPTH = 64;
    static constexpr size_t DEFAULT_MAX_BYTES = size_t{8} << 20;

    struct Options {
        size_t maxBytes = DEFAULT_MAX_BYTES;
        unsigned maxDepth = DEFAULT_MAX_DEPTH;
        bool allowComments = false;
        // Text after the root value is an error (a damaged or concatenated document).
        bool failIfExtra = true;
        bool rejectDupKeys = false;
    };

    // On failure `root` is null and `error` (when given) says why.
    static bool Parse(std::string_view text, Json::Value& root, std::string* error = nullptr);
    static bool Parse(std::string_view text, Json::Value& root, std::string* error, const Options& options);

    // The deepest nesting of arrays and objects in the text, strings skipped; stops counting once
    // past `limit` and returns limit + 1.
    static unsigned NestingDepth(std::string_view text, unsigned limit);
};
