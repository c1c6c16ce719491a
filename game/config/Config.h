#pragma once

#include "game/config/ConfigDownloader.h"
#include "game/progress/ConfigData.h"

#include "kvlib/core/kvManager.h"

#include <cstdint>
#include <map>
#include <string>

// The ad pacing parameters: built-in defaults, the values last downloaded (kept in the save), and
// the server's clock.
class Config : public kvManager {
  public:
    static inline ConfigData::Params _defaults;
    // Analytics user property name -> parameter key.
    static inline std::map<std::string, std::string> user_properties;

    static Config* Get() { return _instance; }
    // Fills the tables and registers the user properties with analytics; before services install.
    static void Init();

    Config();
    ~Config() override;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Connects the start-up save loading's hook to Start.
    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    // Once the save is loaded: the saved parameters become the values in use and are sent along.
    void Start(ConfigData& saved);
    int32_t GetParam(const std::string& key) const;
    // Server time plus the time since it arrived; 0 until a download gave one.
    int64_t Time() const;
    void SetServerTime(int64_t serverTime);

    ConfigDownloader& GetDownloader() { return _downloader; }
    ConfigData* GetData() const { return _data; }

    void DEBUG_SetParam(const std::string& key, int32_t value);
    void DEBUG_ForceDownload();

  private:
    void _SetUserProperties();
    void _Merge(const ConfigData& received);

    static inline Config* _instance = nullptr;

    int64_t _serverTime = -1;
    float _elapsed = 0;
    ConfigData* _data = nullptr;
    ConfigDownloader _downloader;
};
