#pragma once

#include "kvlib/data/kvCSVParser.h"

#include <array>
#include <string>
#include <vector>

// One keyframe animation: eight tracks of (time, value) keys read from one small file per track.
class kvSPLData : public kvCSVParser {
  public:
    enum Track { ANGLE = 0, SIZE_X, SIZE_Y, SIZE, X, Y, OPACITY, VISIBILITY, TRACK_COUNT };
    static constexpr float FRAMES_PER_SECOND = 60;

    struct Key {
        float time;
        float value;
    };

    // The file-name suffix of a track ("_angle"...).
    static const char* TrackSuffix(int track);

    // Reads the track from a file through the search paths, replacing its keys; the length
    // follows. A missing file leaves the track empty.
    void LoadTrack(int track, const std::string& path);
    // Same from text held in memory.
    void LoadTrackText(int track, const std::string& text);
    void Reset();

    bool HasKeys(int track) const { return track >= 0 && track < TRACK_COUNT && !_tracks[track].empty(); }
    const std::vector<Key>& GetKeys(int track) const { return _tracks[track]; }
    // The largest last-key time over the tracks; -1 while every track is empty.
    float GetLength() const { return _length; }

    // The value of a track with keys at a time: held before the first and after the last key,
    // interpolated linearly between two.
    float _Get(int track, float time) const;

    void ReadLine(int row, std::vector<std::string>& cells) override;

  private:
    void _UpdateLength();

    std::array<std::vector<Key>, TRACK_COUNT> _tracks;
    int _reading = -1;
    float _length = -1;
};
