// The colour-blind palette keeps the four letters apart as people with the common colour-vision
// deficiencies see them (the full-severity matrices of docs/colour-blind/simulate.py), where the
// standard palette does not.
#include "game/puzzle/LetterColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

const struct {
    const char* name;
    Matrix matrix;
} DEFICIENCIES[] = {
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Encoded(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// The colour as seen: the matrix in linear RGB, back on the screen's scale (0 to 1).
std::array<double, 3> Seen(engine::Color3B colour, const Matrix& m) {
    const std::array<double, 3> in{Linear(colour.r), Linear(colour.g), Linear(colour.b)};
    std::array<double, 3> out{};
    for (size_t i = 0; i < 3; ++i)
        out[i] = Encoded(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]);
    return out;
}

// The smallest distance between two of the four letters' light colours as seen.
double Closest(bool safe, const Matrix& m) {
    const ACTG letters[] = {ACTG::T, ACTG::C, ACTG::A, ACTG::G};
    double closest = 1e9;
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b) {
            const auto x = Seen(LetterColors::Of(letters[a], false, safe), m);
            const auto y = Seen(LetterColors::Of(letters[b], false, safe), m);
            closest = std::min(closest, std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]));
        }
    return closest;
}

} // namespace

TEST(LetterColorsTest, TheColourBlindPaletteKeepsTheLettersApartUnderEachDeficiency) {
    // Apart by at least 0.3 of the screen's range; the standard palette's red and green are not
    // under protanopia.
    constexpr double APART = 0.3;
    for (const auto& d : DEFICIENCIES) {
        EXPECT_GE(Closest(true, d.matrix), APART) << d.name;
    }
    EXPECT_LT(Closest(false, DEFICIENCIES[0].matrix), APART) << "the standard palette under protanopia";
    EXPECT_EQ(LetterColors::Of(ACTG::T, true, false), LetterColors::DarkRed) << "off: the standard palette";
}
