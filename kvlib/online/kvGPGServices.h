#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Our own layer over the Play Games services: the calls the connection, the cloud save, the
// achievements and the leaderboards make, and the callbacks they get back. Callbacks and the
// auth handlers run on the back end's own threads; the blocking snapshot calls are made from
// inside an Open callback. A back end is chosen once through SetFactory; without one every
// operation fails (kvGPGNoServices).

// Result of an operation.
struct kvGPGStatus {
    enum Code : int32_t {
        VALID = 1,
        ERROR_INTERNAL = -2,
        ERROR_NOT_AUTHORIZED = -3,
        ERROR_TIMEOUT = -5,
        ERROR_CANCELED = -6,
        ERROR_NO_SERVICES = -7
    };
    int32_t code = ERROR_INTERNAL;
    std::string debug;

    static kvGPGStatus Success() { return {VALID, {}}; }
    static kvGPGStatus Failure(int32_t failure, std::string text) { return {failure, std::move(text)}; }
};

bool IsSuccess(const kvGPGStatus& status);
// Never empty for a failure.
std::string DebugString(const kvGPGStatus& status);

enum class kvGPGAuthOperation : int32_t { SIGN_IN = 1, SIGN_OUT = 2 };

// How Open settles two versions of a slot; the longest play time is the one we use.
enum class kvGPGConflictPolicy : int32_t { MANUAL = 1, LONGEST_PLAYTIME = 2, LAST_KNOWN_GOOD = 3 };

struct kvGPGSnapshotMetadata {
    bool valid = false;
    std::string name;
    std::string description;
    int64_t playedTimeMs = 0;
    int64_t progressValue = 0;
    int64_t lastModifiedMs = 0;

    bool Valid() const { return valid; }
    int64_t LastModifiedTime() const { return lastModifiedMs; }
};

struct kvGPGSnapshotMetadataChange {
    int64_t progressValue = 0;
    int64_t playedTimeMs = 0;
    std::string description;

    class Builder;
};

class kvGPGSnapshotMetadataChange::Builder {
  public:
    Builder& SetProgressValue(int64_t value);
    Builder& SetPlayedTime(int64_t milliseconds);
    Builder& SetDescription(const std::string& text);
    kvGPGSnapshotMetadataChange Create() const { return _change; }

  private:
    kvGPGSnapshotMetadataChange _change;
};

struct kvGPGAchievementInfo {
    enum Type : int32_t { STANDARD = 1, INCREMENTAL = 2 };
    enum State : int32_t { HIDDEN = 1, REVEALED = 2, UNLOCKED = 3 };
    bool valid = true;
    std::string id;
    int32_t type = STANDARD;
    int32_t state = REVEALED;
    int32_t currentSteps = 0;

    bool Valid() const { return valid; }
    const std::string& Id() const { return id; }
    int32_t Type() const { return type; }
    int32_t State() const { return state; }
    int32_t CurrentSteps() const { return currentSteps; }
};

class kvGPGServices {
  public:
    using AuthStarted = std::function<void(kvGPGAuthOperation)>;
    using AuthFinished = std::function<void(kvGPGAuthOperation, kvGPGStatus)>;
    using OpenCallback = std::function<void(kvGPGStatus, kvGPGSnapshotMetadata)>;
    using UICallback = std::function<void(kvGPGStatus)>;
    using FetchAllCallback = std::function<void(kvGPGStatus, std::vector<kvGPGAchievementInfo>)>;

    static constexpr int64_t READ_TIMEOUT_MS = 10000;

    // What the builder hands to the back end.
    struct Config {
        int32_t logLevel = 3;
        AuthStarted onAuthStarted;
        AuthFinished onAuthFinished;
        bool snapshots = false;
    };
    using Factory = std::function<std::unique_ptr<kvGPGServices>(const Config&)>;

    class Builder {
      public:
        // 3: warnings and above.
        Builder& SetDefaultOnLog(int32_t level);
        Builder& SetOnAuthActionStarted(AuthStarted handler);
        Builder& SetOnAuthActionFinished(AuthFinished handler);
        Builder& EnableSnapshots();
        // The back end that SetFactory chose; the failing one without a factory. Never null.
        std::unique_ptr<kvGPGServices> Create() const;

      private:
        Config _config;
    };

    // An empty factory brings back the failing back end.
    static void SetFactory(Factory factory);

    virtual ~kvGPGServices() = default;

    virtual void StartAuthorizationUI() = 0;
    virtual void SignOut() = 0;

    virtual void Open(const std::string& name, kvGPGConflictPolicy policy, OpenCallback callback) = 0;
    virtual kvGPGStatus ReadBlocking(int64_t timeoutMs, const kvGPGSnapshotMetadata& metadata,
                                     std::vector<uint8_t>& bytes) = 0;
    virtual kvGPGStatus CommitBlocking(const kvGPGSnapshotMetadata& metadata,
                                       const kvGPGSnapshotMetadataChange& change,
                                       const std::vector<uint8_t>& bytes) = 0;
    virtual void ShowSelectUIOperation(bool allowCreate, bool allowDelete, int32_t maxSnapshots,
                                       const std::string& title, UICallback callback) = 0;

    virtual void UnlockAchievement(const std::string& id) = 0;
    virtual void SetAchievementStepsAtLeast(const std::string& id, uint32_t steps) = 0;
    virtual void FetchAllAchievements(FetchAllCallback callback) = 0;
    virtual void ShowAllAchievementsUI(UICallback callback) = 0;

    virtual void SubmitScore(const std::string& leaderboardId, uint64_t score) = 0;
    // A score with the moves that earned it, for a back end that checks them (a daily level's
    // board); one that does not takes the score alone.
    virtual void SubmitScoreWithMoves(const std::string& leaderboardId, uint64_t score,
                                      const std::vector<std::string>& moves) {
        (void)moves;
        SubmitScore(leaderboardId, score);
    }
    virtual void ShowAllLeaderboardsUI(UICallback callback) = 0;
    virtual void ShowLeaderboardUI(const std::string& leaderboardId, UICallback callback) = 0;

    // A result of a screen that the back end opened.
    virtual void OnActivityResult(int32_t requestCode, int32_t resultCode) = 0;
};

// The build without services: no silent sign-in (the connection stays unknown), a requested
// sign-in or sign-out finishes with failure, every snapshot and fetch callback answers with
// failure. Everything runs on the caller's thread.
class kvGPGNoServices : public kvGPGServices {
  public:
    static kvGPGStatus Failure();

    explicit kvGPGNoServices(Config config = {}) : _config(std::move(config)) {}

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
    void UnlockAchievement(const std::string&) override {}
    void SetAchievementStepsAtLeast(const std::string&, uint32_t) override {}
    void FetchAllAchievements(FetchAllCallback callback) override;
    void ShowAllAchievementsUI(UICallback callback) override;
    void SubmitScore(const std::string&, uint64_t) override {}
    void ShowAllLeaderboardsUI(UICallback callback) override;
    void ShowLeaderboardUI(const std::string& leaderboardId, UICallback callback) override;
    void OnActivityResult(int32_t, int32_t) override {}

  private:
    void _FailAuth(kvGPGAuthOperation operation);

    Config _config;
};
