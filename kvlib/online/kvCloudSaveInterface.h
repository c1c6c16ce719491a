#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A cloud back end of the cloud save. Results come back through LoadingCompleted and
// SavingCompleted, on the main thread.
class kvCloudSaveInterface {
  public:
    using Block = std::vector<uint8_t>;

    virtual ~kvCloudSaveInterface() = default;
    virtual void Install() {}
    virtual void Uninstall() {}
    virtual void Update(float /*dt*/) {}
    virtual void SaveToCloud(const Block& bytes, float playTimeSeconds) = 0;
    virtual void LoadFromCloud() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool IsDisconnected() const = 0;
    virtual bool IsLoading() const = 0;
    virtual bool IsSaving() const = 0;
    virtual bool IsSupported() const { return true; }
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool CanDisconnect() const { return true; }
    // Localisation id of the service's display name.
    virtual std::string GetLocId() const = 0;

    // Connected, and neither loading nor saving.
    bool IsReady() const { return IsConnected() && !IsLoading() && !IsSaving(); }
    // Forward to the cloud save service.
    void LoadingCompleted(const std::vector<Block>& blocks, bool success);
    void SavingCompleted(bool success);
};
