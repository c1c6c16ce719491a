/*
 * Takes the newest entry off the end, so repeated calls walk back to the start.
 */
#include "game/play/MoveHistory.h"

std::optional<MoveHistory::Entry> MoveHistory::Pop() {
    if (_entries.empty()) return std::nullopt;
    Entry last = std::move(_entries.back());
    _entries.pop_back();
    return last;
}
