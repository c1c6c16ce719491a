#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/online/kvAchievement.h"
#include "kvlib/online/kvGPGCbk.h"
#include "kvlib/online/kvGPGServices.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class kvAchievementsData;

// Maps the game's achievements to the services' ones: fetches their state once signed in,
// unlocks and advances them, each only once per run (unlocked flag; steps only upwards).
// The fetch answers on the services' thread; Update applies it on the main thread.
class kvAchievements : public kvManager, public kvGPGCbk {
  public:
    static kvAchievements* Get() { return _instance; }

    kvAchievements();
    ~kvAchievements() override;
    kvAchievements(const kvAchievements&) = delete;
    kvAchievements& operator=(const kvAchievements&) = delete;

    void Update(float dt) override;

    void SetData(kvAchievementsData* data);
    kvAchievementsData* GetData() const { return _data; }
    void SetOnPlatformDataLoaded(std::function<void()> handler) {
        _onPlatformDataLoaded = std::move(handler);
    }

    void kvGPGConnected(bool success, const std::string& error) override;
    void Connected();
    bool IsConnected() const;

    void Unlock(kvAchievement& achievement);
    void UnlockById(const std::string& id);
    void SetSteps(kvAchievement& achievement, int32_t steps);
    void OpenUI();

    kvAchievement* _GetAchievementByPfId(const std::string& gpId);
    void _LoadPlatformDataIfReady();
    void _PlatformDataLoaded();
    // The fetch answer: entries of the same id and kind take its state.
    void _ApplyPlatformData(const std::vector<kvGPGAchievementInfo>& answer);

  private:
    struct Inbox {
        std::mutex mutex;
        std::optional<std::vector<kvGPGAchievementInfo>> answer;
    };

    static kvAchievements* _instance;
    kvAchievementsData* _data = nullptr;
    std::function<void()> _onPlatformDataLoaded;
    std::shared_ptr<Inbox> _inbox = std::make_shared<Inbox>();
};
