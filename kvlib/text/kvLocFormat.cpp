/*
 * Builds texts from stored formats and values: conditional variants, dates, durations and numbers.
 * The date and duration helpers fetch their words and formats with GetText, then pass them to
 * kvSafeFormat, which checks each conversion against the argument's type. An unknown id therefore
 * shows up as the unknown text in the result. Numbers take a separate path, through a formatter
 * shared by the whole class or the desktop one.
 */
#include "kvlib/text/kvLoc.h"

#include "kvlib/text/kvNumberFormat.h"
#include "kvlib/text/kvSafeFormat.h"

#include "engine/core/Log.h"

#include <climits>

// Starts empty, which FormatNumber takes as the sign to use the desktop formatter.
kvLoc::NumberFormatter kvLoc::_numberFormatter;

std::string kvLoc::ConditionalReplace(const std::string& text, const std::string& key, int value) {
    const std::string opening = "[" + key + ":";
    std::string result = text;
    // Resume after each replacement, so a variant holding its own key cannot loop.
    size_t from = 0;
    // With key "n", "[n:day:days]" has its first variant at 3, the colon at 6 and the bracket at
    // 11, so value 0 gives "day" and 5 gives "days". A form without its colon or closing bracket
    // ends the loop and the rest stays as written.
    while (true) {
        size_t start = result.find(opening, from);
        if (start == std::string::npos) {
            break;
        }
        size_t firstBegin = start + opening.size();
        size_t colon = result.find(':', firstBegin);
        if (colon == std::string::npos) {
            break;
        }
        size_t close = result.find(']', colon + 1);
        if (close == std::string::npos) {
            break;
        }
        std::string chosen = value == 0 ? result.substr(firstBegin, colon - firstBegin)
                                        : result.substr(colon + 1, close - colon - 1);
        result.replace(start, close + 1 - start, chosen);
        from = start + chosen.size();
    }
    return result;
}

std::string kvLoc::HexCodePointToUTF8(uint32_t codePoint) {
    std::string out;
    if (codePoint == 0) {
        return out;
    }
    if (codePoint <= 0x7F) {
        out += static_cast<char>(codePoint);
    } else if (codePoint <= 0x7FF) {
        // Two bytes carry 5 and 6 bits: 0xE9 gives C3 A9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0xFFFF) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC gives E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        engine::log("unsupported utf8 caracter");
    }
    return out;
}

std::string kvLoc::FormatDateDayMon(int day, int month) const {
    const std::string& name = GetText("month_abbr" + std::to_string(month + 1));
    const std::string& format = GetText("day_mon");
    // The arguments must follow the order of the conversions in the format, since a number offered
    // to "%s" is left unsubstituted. Any order text other than "day_mon" puts the month first.
    if (GetText("day_mon_order") == "day_mon") {
        return kvSafeFormat::Format(format, {day, name});
    }
    return kvSafeFormat::Format(format, {name, day});
}

std::string kvLoc::FormatDateDayMonth(int day, int month, const IdRewrite& rewrite) const {
    std::string monthId = "month" + std::to_string(month + 1);
    std::string formatId = "day_mon";
    // Both ids are rewritten before any lookup. The order id is not, so a substituted format must
    // keep the order that the table gives.
    if (rewrite) {
        monthId = rewrite(true, monthId);
        formatId = rewrite(false, formatId);
    }
    const std::string& name = GetText(monthId);
    const std::string& format = GetText(formatId);
    if (GetText("day_mon_order") == "day_mon") {
        return kvSafeFormat::Format(format, {day, name});
    }
    return kvSafeFormat::Format(format, {name, day});
}

std::string kvLoc::Duration(const std::string& period) const {
    if (period.size() < 3 || period[0] != 'P') {
        return {};
    }
    // Saturates instead of overflowing on a long run of digits.
    long long number = 0;
    // Capping at INT_MAX on every digit keeps the next multiplication by ten well inside long long
    // and makes the later cast to int exact.
    for (size_t i = 1; i < period.size() && period[i] >= '0' && period[i] <= '9'; ++i) {
        number = std::min<long long>(number * 10 + (period[i] - '0'), INT_MAX);
    }
    const char* singular = nullptr;
    const char* plural = nullptr;
    switch (period.back()) {
    case 'W':
        singular = "week";
        plural = "weeks";
        break;
    case 'M':
        singular = "month";
        plural = "months";
        break;
    case 'D':
        singular = "day";
        plural = "days";
        break;
    default:
        return {};
    }
    int count = static_cast<int>(number);
    // 0 and 1 take the singular, so "P1W" uses "week" and "P3M" uses "months" with 3.
    return kvSafeFormat::Format(GetText(count < 2 ? singular : plural), {count});
}

std::string kvLoc::FormatNumber(float value, int decimals) const {
    if (_numberFormatter) {
        return _numberFormatter(value, decimals);
    }
    return kvNumberFormat::Format(value, decimals, _language);
}

void kvLoc::SetNumberFormatter(NumberFormatter formatter) {
    _numberFormatter = std::move(formatter);
}
