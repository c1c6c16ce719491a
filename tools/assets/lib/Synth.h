#pragma once

#include "tools/assets/lib/SoundScript.h"

#include <vector>

namespace assets {

// Renders a script to mono samples in -1..1, normalised to the script's RMS level and peak ceiling.
// A looping script folds the release tails past its end back onto its start, so the loop is seamless.
std::vector<float> RenderSound(const SoundScript& script);

float DbToGain(float db);
float Rms(const std::vector<float>& samples);

} // namespace assets
