/*
 * Fills the share format with the day's result and puts the line on the clipboard. Copy picks the
 * localised format, or a built-in English one without kvLoc, and Text does the formatting.
 */
#include "game/ui/DailyShare.h"

#include "game/ui/UI.h"

#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/text/kvLoc.h"

#include "engine/io/Clipboard.h"

#include <cstdio>
#include <vector>

std::string DailyShare::Text(const std::string& format, const CalendarDate& date, float seconds,
                             int32_t moves, int32_t par, int32_t streak) {
    const std::string day = date.Format();
    const std::string time = UI::FormatChrono(seconds);
    // The first pass only measures, so a translation of any length fits; the count leaves out the
    // closing zero, hence the extra byte below.
    const int length =
        std::snprintf(nullptr, 0, format.c_str(), day.c_str(), time.c_str(), static_cast<int>(moves),
                      static_cast<int>(par), static_cast<int>(streak));
    // A negative count means formatting failed, and the line is left empty.
    if (length < 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), day.c_str(), time.c_str(),
                  static_cast<int>(moves), static_cast<int>(par), static_cast<int>(streak));
    return text.data();
}

bool DailyShare::Copy(const CalendarDate& date, float seconds, int32_t moves, int32_t par, int32_t streak) {
    kvLoc* loc = kvLoc::Get();
    const std::string format =
        loc ? loc->GetText("share_text") : "Quarn daily %s: %s, %d moves (par %d), streak %d";
    // Counted before the copy, so a failed copy is counted too.
    if (kvAnalytics* analytics = kvAnalytics::Get()) analytics->AddEvent(kvAnalytics::EventShare);
    return engine::Clipboard::setText(Text(format, date, seconds, moves, par, streak));
}
