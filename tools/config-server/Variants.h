#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The operator's variants file: {"variants": {"1": {"KEY": 3, ...}, ...}, "assign": [1, 2]}.
// Variant ids are positive (0 is the id of a player who has none yet).
struct Variants {
    using Params = std::map<std::string, int32_t>;

    std::map<int32_t, Params> variants;
    // The ids handed to new players in turn; only ids of known variants are kept.
    std::vector<int32_t> assign;

    // Replaces out on success; on failure out is unchanged and error says why. Members that are
    // not integers are skipped with a warning, as an operator's slip must not take a variant down.
    static bool Parse(const std::string& text, Variants& out, std::string& error,
                      std::vector<std::string>* warnings = nullptr);
};
