/*
 * Parses "frame value" lines into per-track keys and samples them by time. A load clears one
 * track, marks it in _reading, runs the inherited parser, which hands its lines to ReadLine, and
 * then recomputes the length. Keys stay in file order and are not sorted, so frames must ascend
 * for sampling and length to be right.
 */
#include "kvlib/data/kvSPLData.h"

#include "kvlib/data/kvMath.h"

#include <charconv>
#include <cmath>

namespace {

// A whole text that is one finite number.
bool ParseNumber(const char* begin, const char* end, float& out) {
    if (begin == end) return false;
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // from_chars stops at the first character it can't use, so "12a" fails the ptr test; it also
    // accepts "inf" and "nan", which isfinite refuses.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

} // namespace

const char* kvSPLData::TrackSuffix(int track) {
    static const char* const SUFFIXES[TRACK_COUNT] = {"_angle", "_sizex", "_sizey",   "_size",
                                                      "_x",     "_y",     "_opacity", "_visibility"};
    return track >= 0 && track < TRACK_COUNT ? SUFFIXES[track] : "";
}

void kvSPLData::Reset() {
    for (auto& track : _tracks) track.clear();
    _length = -1;
}

void kvSPLData::LoadTrack(int track, const std::string& path) {
    if (track < 0 || track >= TRACK_COUNT) return;
    _tracks[track].clear();
    _reading = track;
    Load(path);
    _reading = -1;
    // The length is taken over all the tracks again, because the replaced one may have been the
    // longest.
    _UpdateLength();
}

void kvSPLData::LoadTrackText(int track, const std::string& text) {
    if (track < 0 || track >= TRACK_COUNT) return;
    _tracks[track].clear();
    _reading = track;
    _Load(text);
    _reading = -1;
    _UpdateLength();
}

void kvSPLData::ReadLine(int, std::vector<std::string>& cells) {
    if (_reading < 0 || cells.size() != 1) return;
    const std::string& cell = cells[0];
    size_t space = cell.find(' ');
    // Exactly one space is accepted: "30 0.5" becomes a key at 0.5 s with value 0.5, while a
    // second space drops the line.
    if (space == std::string::npos || cell.find(' ', space + 1) != std::string::npos) return;
    float frame = 0, value = 0;
    const char* text = cell.data();
    if (!ParseNumber(text, text + space, frame) || !ParseNumber(text + space + 1, text + cell.size(), value)) return;
    _tracks[_reading].push_back({frame / FRAMES_PER_SECOND, value});
}

void kvSPLData::_UpdateLength() {
    _length = -1;
    for (const auto& track : _tracks) {
        if (!track.empty() && (_length < 0 || track.back().time > _length)) _length = track.back().time;
    }
}

float kvSPLData::_Get(int track, float time) const {
    if (!HasKeys(track)) return 0;
    const std::vector<Key>& keys = _tracks[track];
    if (time < keys.front().time) return keys.front().value;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key& a = keys[i];
        const Key& b = keys[i + 1];
        // The end is exclusive, so two keys at the same time form an empty interval and are never
        // interpolated. Keys (0 s, 10) and (1 s, 20) give 12.5 at 0.25 s.
        if (time >= a.time && time < b.time) {
            return kvMath::ChangeInterval(time, a.time, b.time, a.value, b.value, true);
        }
    }
    return keys.back().value;
}
