#pragma once

#include "game/daily/CalendarDate.h"

#include <cstdint>

namespace engine {
class Node;
} // namespace engine

// The week's climb on the main menu's daily button: seven small steps, as many lit as the day's
// place in the week (one on Monday, the easiest, seven on Sunday, the hardest).
struct DailySteps {
    static constexpr int32_t STEPS = 7;
    static constexpr float STEP = 2;
    static constexpr float GAP = 1;
    static constexpr float WIDTH = STEPS * STEP + (STEPS - 1) * GAP;
    static constexpr const char* NAME = "daily_steps";

    // 1 on Monday to 7 on Sunday.
    static int32_t Lit(const CalendarDate& date) { return date.Weekday() + 1; }
    // A node WIDTH wide named NAME, its steps "on" and "off" from the left.
    static engine::Node* Create(int32_t lit);
};
