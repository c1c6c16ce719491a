#pragma once

#include "game/progress/ConfigData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the save record and the start-up save loading reach services installed later in the
// game's life: the cloud save, the remote configuration, analytics and the ad units. Each hook is
// empty until the application connects its service, and an empty hook is skipped, so the local
// save works on its own.
struct SaveServices {
    using Block = std::vector<uint8_t>;
    using CloudLoaded = std::function<void(const std::vector<Block>& blocks, bool success)>;

    // After every save: the block just written (empty when the files were not written) and the
    // play time in seconds.
    static inline std::function<void(const Block& block, float playTime)> SaveToCloud;
    // At start: asks for the cloud copies; the answer may come many frames later.
    static inline std::function<void(CloudLoaded onLoaded)> LoadFromCloud;
    // At start, once the save is loaded: the remote configuration takes the saved parameters.
    static inline std::function<void(ConfigData& saved)> StartConfig;
    // An analytics user property.
    static inline std::function<void(const std::string& name, int32_t value)> SetUserProperty;
    // When the save files could not be written (a full or read-only disk): the player is told.
    static inline std::function<void()> SaveFailed;
    // Whenever sound is toggled: ads are muted exactly when sound is off.
    static inline std::function<void(bool muted)> MuteAds;

    // Disconnects every hook.
    static void Clear();
};
