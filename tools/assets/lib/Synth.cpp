/*
 * Renders a parsed script into one mono buffer. RenderSound gives each note a new Voice,
 * multiplies its oscillator samples by the envelope and adds them to the mix, then folds or trims
 * the end and scales the whole to the wanted loudness. A Voice carries its phase, filter and noise
 * state from one sample to the next, so Sample has to be called once per output sample, in time
 * order. Envelope keeps no state and depends only on its arguments and the instrument.
 */
#include "tools/assets/lib/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assets {

namespace {

const float TWO_PI = 6.28318530718f;
const float CUT_FADE_SECONDS = 0.004f;

// Band-limited step correction for square and saw edges.
float PolyBlep(float t, float dt) {
    // t is the phase from 0 to 1 and dt the phase step per sample. Only samples within one step of
    // the edge at 0 are corrected.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

class Voice {
  public:
    Voice(const Instrument& ins, int rate, uint32_t seed)
        : _ins(ins), _rate(static_cast<float>(rate)), _noise(seed) {}

    float Sample(float time, float hold, float baseMidi) {
        float midi = baseMidi;
        if (hold > 0) midi += _ins.slide * std::min(time / hold, 1.0f);
        if (_ins.vibrato > 0 && time > _ins.vibratoDelay)
            midi += _ins.vibrato * std::sin(TWO_PI * _ins.vibratoRate * (time - _ins.vibratoDelay));
        if (!_ins.arp.empty()) {
            const size_t k = static_cast<size_t>(time * _ins.arpRate) % _ins.arp.size();
            midi += static_cast<float>(_ins.arp[k]);
        }
        // MIDI 69 is 440 Hz and 12 semitones double it, so 81 gives 880 Hz.
        const float freq = 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
        // At most half a cycle per sample, so the phase stays below 2 and one subtraction is
        // enough to wrap it.
        const float dt = std::min(freq / _rate, 0.5f);
        float v = 0;
        if (_ins.wave == "square") {
            v = _phase < _ins.duty ? 1.0f : -1.0f;
            v += PolyBlep(_phase, dt);
            // The falling edge lies at phase duty; shifting the phase by that much puts it at 0,
            // where PolyBlep expects an edge.
            v -= PolyBlep(std::fmod(_phase + 1 - _ins.duty, 1.0f), dt);
        } else if (_ins.wave == "saw") {
            v = 2 * _phase - 1 - PolyBlep(_phase, dt);
        } else if (_ins.wave == "triangle") {
            v = 4 * std::fabs(_phase - 0.5f) - 1;
        } else if (_ins.wave == "sine") {
            v = std::sin(TWO_PI * _phase);
        } else {
            // Noise held for one period: the pitch colours it.
            if (_phase + dt >= 1.0f || !_started) {
                // Xorshift step; a state of 0 would stay 0 for good.
                _noise ^= _noise << 13;
                _noise ^= _noise >> 17;
                _noise ^= _noise << 5;
                _held = static_cast<float>(_noise & 0xFFFF) / 32767.5f - 1.0f;
                _started = true;
            }
            v = _held;
        }
        _phase += dt;
        if (_phase >= 1) _phase -= 1;
        if (_ins.lowpass > 0) {
            const float a = 1 - std::exp(-TWO_PI * _ins.lowpass / _rate);
            _lp += a * (v - _lp);
            v = _lp;
        }
        return v;
    }

    float Envelope(float time, float hold) const {
        auto level = [&](float t) {
            if (t < _ins.attack) return t / std::max(_ins.attack, 1e-5f);
            t -= _ins.attack;
            if (t < _ins.decay) return 1 - (1 - _ins.sustain) * t / std::max(_ins.decay, 1e-5f);
            return _ins.sustain;
        };
        if (time < hold) return level(time);
        const float r = time - hold;
        // The release falls from the level reached when the key was let go, so a note that ends
        // during its attack does not jump.
        return r >= _ins.release ? 0 : level(hold) * (1 - r / std::max(_ins.release, 1e-5f));
    }

  private:
    const Instrument& _ins;
    float _rate;
    uint32_t _noise;
    float _phase = 0, _lp = 0, _held = 0;
    bool _started = false;
};

} // namespace

float DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

std::vector<float> RenderSound(const SoundScript& script) {
    const float stepSec = script.StepSeconds();
    const size_t songLen = static_cast<size_t>(std::lround(script.steps * stepSec * script.rate));
    std::vector<float> mix(songLen, 0.0f);
    uint32_t seed = 0x9E3779B9u;
    for (const auto& [name, events] : script.tracks) {
        for (size_t i = 0; i < events.size(); ++i) {
            const NoteEvent& ev = events[i];
            const Instrument& ins = script.instruments.at(ev.instrument);
            const float hold = ev.length * stepSec;
            float cut = hold + ins.release;
            // The next note on the track cuts this one, release included. At 120 bpm and 4 steps
            // per beat a step is 0.125 s, so a note starting 2 steps later limits this one to 0.25
            // s.
            if (i + 1 < events.size()) cut = std::min(cut, (events[i + 1].step - ev.step) * stepSec);
            // Each note gets another seed, but the sequence is fixed, so noise comes out the same
            // on each render of a script.
            Voice voice(ins, script.rate, seed += 0x6D2B79F5u);
            const size_t start = static_cast<size_t>(std::lround(ev.step * stepSec * script.rate));
            const size_t count = static_cast<size_t>(cut * script.rate);
            const size_t fade = static_cast<size_t>(CUT_FADE_SECONDS * script.rate);
            if (mix.size() < start + count) mix.resize(start + count, 0.0f);
            for (size_t k = 0; k < count; ++k) {
                const float t = static_cast<float>(k) / script.rate;
                float g = voice.Envelope(t, hold) * ins.gain;
                if (count - k < fade) // a following note cuts this one: fade instead of clicking
                    g *= static_cast<float>(count - k) / fade;
                mix[start + k] += g * voice.Sample(t, hold, static_cast<float>(ev.midi));
            }
        }
    }
    if (script.loop && mix.size() > songLen && songLen > 0) {
        // A tail longer than the song goes round more than once, hence the modulo.
        for (size_t k = songLen; k < mix.size(); ++k)
            mix[k % songLen] += mix[k];
        mix.resize(songLen);
    }
    // Trailing silence off, then a short fade so the end never clicks.
    if (!script.loop) {
        while (!mix.empty() && std::fabs(mix.back()) < 1e-5f)
            mix.pop_back();
        const size_t fade = std::min(mix.size(), static_cast<size_t>(0.003f * script.rate));
        for (size_t k = 0; k < fade; ++k)
            mix[mix.size() - 1 - k] *= static_cast<float>(k) / fade;
    }
    // Loudness: the RMS of the part that sounds, capped by the peak ceiling.
    std::vector<float> active;
    // Near silence is left out, or rests would lower the RMS and push the gain up.
    for (float v : mix)
        if (std::fabs(v) > 1e-4f) active.push_back(v);
    const float rms = Rms(active);
    float peak = 0;
    for (float v : mix)
        peak = std::max(peak, std::fabs(v));
    if (rms > 0 && peak > 0) {
        // The smaller gain wins. With level -16 (0.158) and peak -1 (0.891), a measured RMS of 0.1
        // and peak of 0.8 ask for 1.58 and 1.11, so the ceiling decides.
        const float gain = std::min(DbToGain(script.level) / rms, DbToGain(script.peak) / peak);
        for (float& v : mix)
            v *= gain;
    }
    return mix;
}

} // namespace assets
