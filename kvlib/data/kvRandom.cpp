/*
 * Produces 32-bit pseudo-random numbers with the Mersenne Twister. Seeding fills the state table,
 * Twist renews it in place once it is used up, and ExtractNumber mixes and returns one word per
 * call. The same numeric seed repeats the same sequence.
 */
#include "kvlib/data/kvRandom.h"

#include <chrono>
#include <functional>

namespace {

uint32_t SecondsNow() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

} // namespace

kvRandom kvRandom::Global(SecondsNow());

kvRandom::kvRandom(uint32_t seed) {
    Seed(seed);
}

kvRandom::kvRandom(const std::string& text) {
    // std::hash may differ between standard libraries, so a text seed need not repeat its sequence
    // on another platform.
    Seed(text.empty() ? SecondsNow() : static_cast<uint32_t>(std::hash<std::string>{}(text)));
}

void kvRandom::Seed(uint32_t seed) {
    _state[0] = seed;
    for (int i = 1; i < STATE_SIZE; ++i) {
        uint32_t previous = _state[i - 1];
        _state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(i);
    }
    // Marks the table as used up, so the first draw twists it before reading.
    _index = STATE_SIZE;
}

void kvRandom::Twist() {
    for (int i = 0; i < STATE_SIZE; ++i) {
        uint32_t y = (_state[i] & 0x80000000u) | (_state[(i + 1) % STATE_SIZE] & 0x7fffffffu);
        uint32_t next = _state[(i + MIDDLE) % STATE_SIZE] ^ (y >> 1);
        if (y & 1u) {
            next ^= 0x9908b0dfu;
        }
        _state[i] = next;
    }
    _index = 0;
}

uint32_t kvRandom::ExtractNumber() {
    if (_index >= STATE_SIZE) {
        Twist();
    }
    uint32_t y = _state[_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}
