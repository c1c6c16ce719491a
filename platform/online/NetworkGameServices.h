#pragma once

#include "platform/online/NetworkAccount.h"

#include "kvlib/online/kvGPGServices.h"

#include <memory>

// The game services over the game server. Sign-in is silent: the first run makes a player, later
// runs use the token kept in the save directory. Reads go out at once; writes (slots,
// achievements, daily results) go through the account's durable queue and count as done once on
// the disk. Callbacks run on the main thread, from answers; nothing here waits for the network.
class NetworkGameServices : public kvGPGServices {
  public:
    NetworkGameServices(std::shared_ptr<NetworkAccount> account, Config config);
    ~NetworkGameServices() override;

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
    void SubmitScoreWithMoves(const std::string& leaderboardId, uint64_t score,
                              const std::vector<std::string>& moves) override;
    void ShowAllLeaderboardsUI(UICallback callback) override;
    void ShowLeaderboardUI(const std::string& leaderboardId, UICallback callback) override;
    void OnActivityResult(int32_t, int32_t) override {}

    static constexpr const char* ACHIEVEMENTS_KEY = "achievements";
    // The achievements record after adding an unlock or steps to the waiting one.
    static std::string MergeAchievements(const std::string& waiting, const std::string& id, bool unlock,
                                         uint32_t steps);
    // The game's id of an achievement the services name by their own id (as is without the data).
    static std::string GameIdOf(const std::string& servicesId);
    static const struct kvAchievement* LocalAchievement(const std::string& gameId);

  private:
    // `quiet`: a retry after no answer, which reports only a success.
    void _SignIn(bool quiet = false);
    kvGPGStatus _Failure(const std::string& why) const;

    std::shared_ptr<NetworkAccount> _account;
    Config _config;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
