/*
 * Guards and runs the JSON parser: the size is checked first, then a linear scan measures nesting,
 * and only then does the recursive parser see the text. Each refusal, including an exception from
 * the parser, goes through one path that clears the result and gives a reason.
 */
#include "kvlib/json/kvJsonReader.h"

#include <exception>
#include <memory>

// Counts brackets in a single pass without recursion, so its own stack use doesn't grow with the
// input. For {"a":[1,"]"]} the answer is 2, as the bracket inside the string is ignored.
unsigned kvJsonReader::NestingDepth(std::string_view text, unsigned limit) {
    unsigned depth = 0;
    unsigned deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // A backslash covers just the next character: \" keeps the string open, while in \\"
            // the quote closes it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                // With a limit of 64, the 65th open bracket ends the scan and returns 65.
                if (deepest > limit) return limit + 1;
            }
            break;
        case ']':
        case '}':
            // A stray closing bracket must not take the unsigned depth below zero, where it would
            // wrap to a huge value.
            if (depth > 0) --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

bool kvJsonReader::Parse(std::string_view text, Json::Value& root, std::string* error) {
    return Parse(text, root, error, Options());
}

bool kvJsonReader::Parse(std::string_view text, Json::Value& root, std::string* error,
                         const Options& options) {
    auto fail = [&](std::string reason) {
        root = Json::Value();
        if (error) *error = std::move(reason);
        return false;
    };
    if (text.size() > options.maxBytes) {
        return fail("document of " + std::to_string(text.size()) + " bytes is over the limit of " +
                    std::to_string(options.maxBytes));
    }
    // Comments could hide brackets from the scan; the scan then overcounts, which only refuses more.
    if (NestingDepth(text, options.maxDepth) > options.maxDepth) {
        return fail("nesting deeper than " + std::to_string(options.maxDepth) + " levels");
    }
    Json::CharReaderBuilder builder;
    builder["allowComments"] = options.allowComments;
    builder["collectComments"] = false;
    builder["failIfExtra"] = options.failIfExtra;
    builder["rejectDupKeys"] = options.rejectDupKeys;
    // The parser's own guard, in case the scan and the parser ever disagree.
    builder["stackLimit"] = static_cast<int>(options.maxDepth) + 1;
    // Parsing into a local value means the caller's root receives only a complete document.
    Json::Value parsed;
    std::string errors;
    // The parser reports some failures by throwing, such as passing its stack limit, so these
    // become ordinary refusals here.
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) {
            while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' '))
                errors.pop_back();
            return fail(errors.empty() ? "not JSON" : errors);
        }
    } catch (const std::exception& failure) {
        return fail(failure.what());
    }
    root = std::move(parsed);
    return true;
}
