/*
 * Turns a score's outcome into one line of text, with the rank written as an ordinal of the
 * current language. Without kvLoc it falls back to English, or to the bare text id while waiting.
 */
#include "game/online/DailyRank.h"

#include "kvlib/text/kvLoc.h"

std::string DailyRank::Ordinal(int64_t rank, const std::string& language) {
    const std::string number = std::to_string(rank);
    if (language == "fr") return number + (rank == 1 ? "er" : "e");
    if (language != "en") return number + ".";
    // The last two digits come first, since 11 to 13 break the last-digit rule: 112 gives "112th",
    // but 121 gives "121st".
    const int64_t lastTwo = rank % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return number + "th";
    switch (rank % 10) {
    case 1:
        return number + "st";
    case 2:
        return number + "nd";
    case 3:
        return number + "rd";
    default:
        return number + "th";
    }
}

std::string DailyRank::Text(const kvScoreOutcome& outcome) {
    kvLoc* loc = kvLoc::Get();
    switch (outcome.state) {
    case kvScoreOutcome::State::WAITING:
        return loc ? loc->GetText("daily_will_be_sent") : "daily_will_be_sent";
    case kvScoreOutcome::State::RANKED: {
        const std::string language = loc ? kvLoc::GetLanguageAsString(loc->GetCurrentLanguage()) : "en";
        // The placeholders are put in by hand: a translation can hold them in either order.
        std::string text = loc ? loc->GetText("daily_rank") : "%s of %d";
        // Each placeholder is searched for separately and skipped if absent: rank 12 of 340 turns
        // "%s of %d" into "12th of 340".
        if (size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, Ordinal(outcome.rank, language));
        if (size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(outcome.of));
        return text;
    }
    case kvScoreOutcome::State::NONE:
    case kvScoreOutcome::State::REFUSED:
        break;
    }
    return "";
}
