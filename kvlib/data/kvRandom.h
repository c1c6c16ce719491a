#pragma once

#include <array>
#include <cstdint>
#include <string>

// 32-bit Mersenne Twister (MT19937). For a given seed its outputs equal the reference generator's.
class kvRandom {
  public:
    static constexpr int STATE_SIZE = 624;
    static constexpr int MIDDLE = 397;

    explicit kvRandom(uint32_t seed = 5489u);
    // Seeds with the standard library's hash of the text (truncated to 32 bits), or with the
    // current time when the text is empty. Gives a stable generator per identifier.
    explicit kvRandom(const std::string& text);

    void Seed(uint32_t seed);
    uint32_t ExtractNumber();
    void Twist();

    // Seeded with the time at start; shared by the particles, the shake action and promotions.
    static kvRandom Global;

  private:
    std::array<uint32_t, STATE_SIZE> _state{};
    int _index = STATE_SIZE;
};
