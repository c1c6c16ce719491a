#pragma once

#include "kvlib/core/kvContent.h"

#include <cstdint>
#include <vector>

// The start-up content item that reads the main save. It comes right after the levels file in
// the content list, so the pack table exists when legacy progress is migrated.
class SaveGameContent : public kvContent {
  public:
    // The analytics user property that tells whether the game ever ran as an instant app.
    static constexpr const char* INSTANT_PROPERTY = "instant";

    SaveGameContent();

    // Loads the local save, applies its language, asks for the cloud copies, hands the saved
    // configuration to the remote configuration, counts the run and notes an instant-app start.
    // Saves nothing: the new run count is written at the next save point.
    void Load() override;

    // Loads into the main save the first of the blocks with strictly more play time than it has;
    // false (the local save is kept) when none has.
    static bool UseMostPlayedSave(const std::vector<std::vector<uint8_t>>& blocks);
};
