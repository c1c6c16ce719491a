/*
 * Turns the text of a sound script into note events on named tracks, in two passes. The first
 * reads line by line, checks the tokens and stores settings and instruments in the script, while
 * pattern rows stay in a local map. The second walks the song order, lays the patterns end to end
 * and turns their tokens into events with steps counted from the song start. An instrument has to
 * be defined above the first pattern row that uses it, but patterns may follow the song line that
 * names them. After a failure the script keeps what was read so far.
 */
#include "tools/assets/lib/SoundScript.h"

#include <sstream>

namespace assets {

namespace {

struct PatternLine {
    std::string track, instrument;
    std::vector<std::string> tokens;
    int line;
};

struct Pattern {
    std::vector<PatternLine> lines;
    int length = 0;
};

// Reads a letter, an optional # or b and one octave digit into a MIDI number. C4 gives 0 + 12 * 5
// = 60 and Bb2 gives 11 - 1 + 12 * 3 = 46. The output is written only on success.
bool ParseNote(const std::string& t, int* midi) {
    // Semitones above C, so the octave number changes at C and not at A.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (t.size() < 2 || t[0] < 'A' || t[0] > 'G') return false;
    int n = base[t[0] - 'A'];
    size_t i = 1;
    if (t[i] == '#') {
        ++n;
        ++i;
    } else if (t[i] == 'b') {
        --n;
        ++i;
    }
    // The digit has to be the last character, so C10 and a bare C# are rejected.
    if (i + 1 != t.size() || t[i] < '0' || t[i] > '9') return false;
    *midi = n + 12 * (t[i] - '0' + 1);
    return true;
}

bool SetInstrumentKey(Instrument* ins, const std::string& key, const std::string& value) {
    // stoi and stof throw on text that does not start with a number or is out of range; the catch
    // below turns that into a plain false.
    try {
        if (key == "wave") {
            if (value != "square" && value != "triangle" && value != "saw" && value != "sine" &&
                value != "noise")
                return false;
            ins->wave = value;
        } else if (key == "arp") {
            ins->arp.clear();
            std::stringstream in(value);
            for (std::string part; std::getline(in, part, ',');)
                ins->arp.push_back(std::stoi(part));
        } else {
            const float v = std::stof(value);
            std::map<std::string, float*> fields = {
                {"duty", &ins->duty},           {"attack", &ins->attack},
                {"decay", &ins->decay},         {"sustain", &ins->sustain},
                {"release", &ins->release},     {"gain", &ins->gain},
                {"slide", &ins->slide},         {"vibrato", &ins->vibrato},
                {"vibrate", &ins->vibratoRate}, {"vibdelay", &ins->vibratoDelay},
                {"arprate", &ins->arpRate},     {"lowpass", &ins->lowpass}};
            auto it = fields.find(key);
            if (it == fields.end()) return false;
            *it->second = v;
        }
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

bool ParseSoundScript(const std::string& text, const std::string& file, SoundScript* s, std::string* error) {
    std::map<std::string, Pattern> patterns;
    std::vector<std::string> patternOrder, song;
    std::istringstream in(text);
    std::string line, current;
    int lineNo = 0;
    auto fail = [&](const std::string& msg) {
        *error = file + ":" + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (size_t c = line.find(';'); c != std::string::npos) line.erase(c);
        std::istringstream words(line);
        std::string head;
        if (!(words >> head)) continue;
        // Between pattern and end a line is read as a track row whatever its first word, so
        // settings such as tempo cannot stand there.
        if (!current.empty() && head != "end") {
            size_t colon = line.find(':');
            std::istringstream left(line.substr(0, colon == std::string::npos ? 0 : colon));
            PatternLine pl;
            pl.line = lineNo;
            if (colon == std::string::npos || !(left >> pl.track >> pl.instrument))
                return fail("expected 'TRACK INSTRUMENT: tokens' inside pattern " + current);
            if (!s->instruments.count(pl.instrument))
                return fail("unknown instrument '" + pl.instrument + "'");
            std::istringstream toks(line.substr(colon + 1));
            for (std::string t; toks >> t;) {
                int midi;
                // Bar marks take no step: "C4 | -" gives two tokens.
                if (t == "|") continue;
                if (t != "-" && t != "." && !ParseNote(t, &midi))
                    return fail("'" + t + "' is not a note (C4, F#3, Bb2), '-' or '.'");
                pl.tokens.push_back(t);
            }
            Pattern& p = patterns[current];
            // The longest row sets the pattern length, which is how far the next pattern in the
            // song is moved along.
            p.length = std::max(p.length, static_cast<int>(pl.tokens.size()));
            p.lines.push_back(pl);
            continue;
        }
        if (head == "end") {
            if (current.empty()) return fail("'end' without 'pattern'");
            current.clear();
        } else if (head == "rate") {
            if (!(words >> s->rate) || s->rate < 8000)
                return fail("rate needs a sample rate of at least 8000");
        } else if (head == "tempo") {
            if (!(words >> s->bpm >> s->stepsPerBeat) || s->bpm <= 0 || s->stepsPerBeat <= 0)
                return fail("tempo needs beats per minute and steps per beat");
        } else if (head == "level") {
            if (!(words >> s->level)) return fail("level needs a dBFS value");
        } else if (head == "peak") {
            if (!(words >> s->peak)) return fail("peak needs a dBFS value");
        } else if (head == "loop") {
            s->loop = true;
        } else if (head == "instrument") {
            std::string name;
            if (!(words >> name)) return fail("instrument needs a name");
            Instrument ins;
            for (std::string kv; words >> kv;) {
                size_t eq = kv.find('=');
                if (eq == std::string::npos || !SetInstrumentKey(&ins, kv.substr(0, eq), kv.substr(eq + 1)))
                    return fail("bad instrument setting '" + kv + "'");
            }
            // Events hold the instrument's name, so a later definition of the same name also
            // changes notes written above it.
            s->instruments[name] = ins;
        } else if (head == "pattern") {
            if (!(words >> current)) return fail("pattern needs a name");
            if (patterns.count(current)) return fail("pattern " + current + " is defined twice");
            // Creates the entry at once, so that a pattern without rows still counts as defined,
            // with length 0.
            patterns[current];
            patternOrder.push_back(current);
        } else if (head == "song") {
            for (std::string p; words >> p;)
                song.push_back(p);
        } else {
            return fail("unknown line '" + head + "'");
        }
    }
    if (!current.empty()) return fail("pattern " + current + " has no 'end'");
    if (song.empty()) song = patternOrder;
    if (song.empty()) return fail("no pattern to play");
    int offset = 0;
    for (const std::string& name : song) {
        auto it = patterns.find(name);
        if (it == patterns.end()) return fail("song names unknown pattern " + name);
        for (const PatternLine& pl : it->second.lines) {
            std::vector<NoteEvent>& track = s->tracks[pl.track];
            // A hold only extends a note of the same row: "C4 - . -" gives one note of length 2,
            // because the rest ends it, and a hold at the start of a row does nothing.
            bool holding = false;
            for (size_t i = 0; i < pl.tokens.size(); ++i) {
                const std::string& t = pl.tokens[i];
                if (t == "-") {
                    if (holding) ++track.back().length;
                    continue;
                }
                holding = false;
                if (t == ".") continue;
                NoteEvent ev;
                // The first pass already accepted this token, so the result needs no check.
                ParseNote(t, &ev.midi);
                ev.step = offset + static_cast<int>(i);
                ev.instrument = pl.instrument;
                track.push_back(ev);
                holding = true;
            }
        }
        offset += it->second.length;
    }
    s->steps = offset;
    return true;
}

} // namespace assets
