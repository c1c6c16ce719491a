#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/online/kvGPGCbk.h"
#include "kvlib/online/kvGPGServices.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class kvGPGConnectionState : int32_t {
    UNKNOWN = 0,
    CONNECTED = 1,
    DISCONNECTED = 2,
    CONNECTING = 3,
    DISCONNECTING = 4,
};

// The Play Games connection: creates the game services, follows the sign-in state, loads and
// saves one slot at a time and tells its listeners. The services answer on their own threads;
// those answers only touch atomics and lock-guarded fields here, and every listener call is made
// from Update on the main thread: auth results in the order they came, then a finished save,
// then a finished load.
class kvGPG : public kvManager {
  public:
    static constexpr const char* DEFAULT_SNAPSHOT = "save";
    static constexpr const char* SELECT_UI_TITLE = "Saved games";

    static kvGPG* Get() { return _instance; }
    static const char* _ConnStateToStr(int32_t state);

    // Listeners, first added first called. Main thread.
    static void AddCallbacks(kvGPGCbk* listener);
    static void RemoveCallbacks(kvGPGCbk* listener);

    kvGPG();
    ~kvGPG() override;
    kvGPG(const kvGPG&) = delete;
    kvGPG& operator=(const kvGPG&) = delete;

    void Install() override;
    void Uninstall() override {}
    void Update(float dt) override;

    void Connect();
    void Disconnect();
    // The caller checks IsLoading / IsSaving first: one load and one save at a time.
    void LoadGame(const std::string& name);
    void SaveGame(const std::vector<uint8_t>& bytes, const std::string& description, int64_t progressValue,
                  double playedSeconds, const std::string& name);
    void OpenSavedGamesUI();
    void OnActivityResult(int32_t requestCode, int32_t resultCode);

    kvGPGConnectionState GetState() const { return static_cast<kvGPGConnectionState>(_state.load()); }
    bool IsLoading() const { return _loading.load(); }
    bool IsSaving() const { return _saving.load(); }
    // The last loaded slot's bytes and modification time (seconds since 1970).
    std::vector<uint8_t> GetLoadedBytes() const;
    int64_t GetLoadedTime() const;
    // Null before Install.
    kvGPGServices* GetServices() const { return _services.get(); }

  private:
    struct AuthEvent {
        kvGPGAuthOperation operation;
        bool success;
        std::string debug;
        bool requestedByService;
    };

    void _OnAuthStarted(kvGPGAuthOperation operation);
    void _OnAuthFinished(kvGPGAuthOperation operation, const kvGPGStatus& status);
    void _OnLoadOpened(const kvGPGStatus& status, const kvGPGSnapshotMetadata& metadata);
    void _OnSaveOpened(const kvGPGStatus& status, const kvGPGSnapshotMetadata& metadata,
                       const std::vector<uint8_t>& bytes, const kvGPGSnapshotMetadataChange& change);
    void _DeliverAuth(const AuthEvent& event);
    void _SetState(kvGPGConnectionState state) { _state.store(static_cast<int32_t>(state)); }
    static std::vector<kvGPGCbk*> _Listeners();

    static kvGPG* _instance;
    static std::vector<kvGPGCbk*> _callbacks;

    std::atomic<int32_t> _state{static_cast<int32_t>(kvGPGConnectionState::UNKNOWN)};
    std::atomic<bool> _loading{false};
    std::atomic<bool> _saving{false};
    std::atomic<bool> _signInRequested{false};

    mutable std::mutex _mutex;
    std::vector<uint8_t> _loadedBytes;
    int64_t _loadedTime = 0;
    bool _loadFinished = false;
    bool _loadSuccess = false;
    bool _saveFinished = false;
    bool _saveSuccess = false;
    std::vector<AuthEvent> _authEvents;

    // Last member: destroyed first, so no answer of the services outlives the fields above.
    std::unique_ptr<kvGPGServices> _services;
};
