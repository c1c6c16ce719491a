#pragma once

#include "platform/online/DesktopPlayGames.h"

#include "kvlib/online/kvGPGServices.h"

#include <memory>

// The game services of the desktop account: every call is queued on the account's executor,
// and its callback (or auth handler) runs there, as the real services call back from their own
// threads. The blocking snapshot calls run on the caller's thread (the one inside an Open
// callback). Destroying the object cancels whatever of it is still queued.
class DesktopGameServices : public kvGPGServices {
  public:
    DesktopGameServices(std::shared_ptr<DesktopPlayGames> account, Config config);
    ~DesktopGameServices() override;

    void StartAuthorizationUI() override;
    void SignOut() override;
    void Open(const std::string& name, kvGPGConflictPolicy policy, OpenCallback callback) override;
    kvGPGStatus ReadBlocking(int64_t timeoutMs, const kvGPGSnapshotMetadata& metadata,
                             std::vector<uint8_t>& bytes) override;
    kvGPGStatus CommitBlocking(const kvGPGSnapshotMetadata& metadata,
                               const kvGPGSnapshotMetadataChange& change,
                               const std::vector<uint8_t>& bytes) override;
    void ShowSelectUIOperation(bool allowCreate, bool allowDelete, int32_t maxSnapshots,
                               const std::string& title, UICallback callback) override;
    void UnlockAchievement(const std::string& id) override;
    void SetAchievementStepsAtLeast(const std::string& id, uint32_t steps) override;
    void FetchAllAchievements(FetchAllCallback callback) override;
    void ShowAllAchievementsUI(UICallback callback) override;
    void SubmitScore(const std::string& leaderboardId, uint64_t score) override;
    void ShowAllLeaderboardsUI(UICallback callback) override;
    void ShowLeaderboardUI(const std::string& leaderboardId, UICallback callback) override;
    void OnActivityResult(int32_t requestCode, int32_t resultCode) override;

    static kvGPGStatus NotSignedIn();

  private:
    void _Auth(kvGPGAuthOperation operation, bool silent);
    void _Screen(const std::string& name, UICallback callback);

    std::shared_ptr<DesktopPlayGames> _account;
    Config _config;
    uint64_t _session;
};
