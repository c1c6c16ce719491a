/*
 * Presents the Play Games connection as a cloud save back end: the kvCloudSaveInterface overrides
 * send requests to kvGPG, and the kvGPGCbk overrides bring the outcomes back.
 */
#pragma once

#include "kvlib/online/kvCloudSaveInterface.h"
#include "kvlib/online/kvGPGCbk.h"

// The cloud save over the Play Games connection: one slot, "save".
class kvCloudSaveGPGInterface : public kvCloudSaveInterface, public kvGPGCbk {
  public:
    static constexpr const char* LOC_ID = "cs_gpg";

    kvCloudSaveGPGInterface();
    ~kvCloudSaveGPGInterface() override;
    // kvGPG keeps this object's raw address from constructor to destructor. A default copy would
    // skip the registration and so never hear a result.
    kvCloudSaveGPGInterface(const kvCloudSaveGPGInterface&) = delete;
    kvCloudSaveGPGInterface& operator=(const kvCloudSaveGPGInterface&) = delete;

    // "cloudsave_playtime_hours" with the whole hours of play.
    static std::string Description(float playTimeSeconds);

    void SaveToCloud(const Block& bytes, float playTimeSeconds) override;
    void LoadFromCloud() override;
    bool IsConnected() const override;
    bool IsDisconnected() const override;
    bool IsLoading() const override;
    bool IsSaving() const override;
    void Connect() override;
    void Disconnect() override;
    std::string GetLocId() const override { return LOC_ID; }

    void kvGPGGameLoaded(bool success) override;
    void kvGPGConnected(bool success, const std::string& error) override;
    void kvGPGGameSaved(bool success) override;
};
