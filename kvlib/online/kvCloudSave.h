#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/online/kvCloudSaveInterface.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Keeps a copy of the save block in the player's cloud account, and at start hands the cloud
// copies to the game, which adopts one with more play time. Main thread only.
//
// Uploads wait for this run's start-up comparison: until a cloud load has succeeded, the latest
// block is held instead of sent, so a fresh or less-played local save never overwrites a richer
// cloud copy before the game has seen it. Once the comparison ran, the held block goes out unless
// the game adopted a cloud copy meanwhile (DiscardHeldUpload). Empty blocks (a save that was not
// written) are never sent.
//
// A start-up load that fails (a read time-out, an open failure) is tried again while connected,
// after a pause that doubles each time, with the same callback, until one succeeds: otherwise
// every later upload would be held for the rest of the run.
class kvCloudSave : public kvManager {
  public:
    using Block = kvCloudSaveInterface::Block;
    using LoadCallback = std::function<void(const std::vector<Block>& blocks, bool success)>;

    static kvCloudSave* Get() { return _instance; }

    // Seconds of connection before the first retry of a failed start-up load, and the longest pause.
    static constexpr float FIRST_RETRY_PAUSE = 2.0f;
    static constexpr float MAX_RETRY_PAUSE = 120.0f;

    // Over the Play Games connection.
    kvCloudSave();
    // Over the given back end; null: without an interface.
    explicit kvCloudSave(std::unique_ptr<kvCloudSaveInterface> interface);
    ~kvCloudSave() override;
    kvCloudSave(const kvCloudSave&) = delete;
    kvCloudSave& operator=(const kvCloudSave&) = delete;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    void Connect();
    void Disconnect();
    std::string GetLocId() const;
    void SaveToCloud(const Block& bytes, float playTimeSeconds);
    // False without an interface or on an unsupported one; true when the load started or waits
    // for the connection.
    bool LoadFromCloud(LoadCallback callback);
    void SetLastError(const std::string& text) { _lastError = text; }
    const std::string& GetLastError() const { return _lastError; }

    void LoadingCompleted(const std::vector<Block>& blocks, bool success);
    void SavingCompleted(bool success);

    // The game adopted a cloud copy: a block held from before is stale.
    void DiscardHeldUpload() { _held.reset(); }
    bool HasHeldUpload() const { return _held.has_value(); }
    bool IsStartupCompared() const { return _startupCompared; }
    // The cloud copy could not be read yet (a start-up load failed and no later one succeeded).
    bool IsCloudCopyUnread() const { return _cloudUnread && !_startupCompared; }
    // Seconds of connection until the next retry; negative when none is waiting.
    float GetRetryIn() const { return _retryIn; }
    // A retry waiting for its pause starts at the next update.
    void RetryLoadNow();

    kvCloudSaveInterface* GetInterface() const { return _interface.get(); }
    bool IsLoadPending() const { return _pendingLoad; }

  private:
    struct Upload {
        Block bytes;
        float playTime;
    };
    void _Send(const Block& bytes, float playTimeSeconds);
    void _SendHeldIfReady();
    bool _StartLoad();
    void _UpdateRetry(float dt);
    static void _ReportError(const std::string& info);

    static kvCloudSave* _instance;

    std::unique_ptr<kvCloudSaveInterface> _interface;
    bool _pendingLoad = false;
    LoadCallback _pendingCallback;
    std::string _lastError;
    bool _startupCompared = false;
    std::optional<Upload> _held;
    bool _cloudUnread = false;
    LoadCallback _retryCallback;
    float _retryIn = -1;
    float _retryPause = FIRST_RETRY_PAUSE;
};
