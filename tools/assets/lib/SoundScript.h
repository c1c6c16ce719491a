#pragma once

#include <map>
#include <string>
#include <vector>

namespace assets {

struct Instrument {
    std::string wave = "square"; // square, triangle, saw, sine, noise
    float duty = 0.5f;
    float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.05f; // seconds, level 0..1
    float gain = 0.5f;
    float slide = 0;          // semitones over the held part of the note
    float vibrato = 0;        // depth in semitones
    float vibratoRate = 5.5f; // Hz
    float vibratoDelay = 0.15f;
    std::vector<int> arp; // semitone offsets cycled while the note sounds
    float arpRate = 30;   // steps per second
    float lowpass = 0;    // Hz, 0 for none
};

struct NoteEvent {
    int step = 0;
    int length = 1; // steps the key is held
    int midi = 60;
    std::string instrument;
};

// A short piece in a tracker-like text format:
//   rate 44100 | tempo BPM STEPS_PER_BEAT | level DBFS | peak DBFS | loop
//   instrument NAME key=value ...
//   pattern NAME / TRACK INSTRUMENT: tokens / end     tokens: C4 F#3 Bb2 notes, '-' hold, '.' rest, '|'
//   ignored song PATTERN PATTERN ...                           (defaults to every pattern in order)
// Each track is one voice: a new note cuts the one before it.
struct SoundScript {
    int rate = 44100;
    float bpm = 120;
    int stepsPerBeat = 4;
    float level = -16; // target RMS, dBFS
    float peak = -1;   // ceiling, dBFS
    bool loop = false;
    std::map<std::string, Instrument> instruments;
    std::map<std::string, std::vector<NoteEvent>> tracks; // by track name, steps from the song start
    int steps = 0;

    float StepSeconds() const { return 60.0f / (bpm * stepsPerBeat); }
};

// Errors read "file:line: message".
bool ParseSoundScript(const std::string& text, const std::string& file, SoundScript* script,
                      std::string* error);

} // namespace assets
