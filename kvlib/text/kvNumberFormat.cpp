/*
 * Turns a float into text without using the C locale: non-finite values get fixed texts, others
 * are printed with a point that is then swapped where the language needs a comma.
 */
#include "kvlib/text/kvNumberFormat.h"

#include "kvlib/text/kvLanguages.h"
#include "kvlib/text/kvLoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string kvNumberFormat::Format(float value, int decimals, int32_t language) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-\xE2\x88\x9E" : "\xE2\x88\x9E";
    }
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    // to_chars ignores the C locale, unlike printf.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return {};
    }
    std::string text(buffer, result.ptr);
    if (kvLanguages::UsesDecimalComma(language)) {
        // No grouping is printed, so the decimal point is the only one to replace.
        std::replace(text.begin(), text.end(), '.', ',');
    }
    return text;
}

std::string kvNumberFormat::FormatForCurrentLanguage(float value, int decimals) {
    kvLoc* loc = kvLoc::Get();
    return Format(value, decimals, loc ? loc->GetCurrentLanguage() : kvLanguages::ENGLISH);
}
