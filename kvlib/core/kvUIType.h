#pragma once

#include <cstdint>

// Kind of UI element that raised a UI event.
using kvUIType = int32_t;

namespace kvUITypes {
inline constexpr kvUIType BACK = 1;  // the back key and back buttons
inline constexpr kvUIType POPUP = 2; // popup answer buttons
} // namespace kvUITypes
