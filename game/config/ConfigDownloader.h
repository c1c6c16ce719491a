#pragma once

#include "game/progress/ConfigData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Fetches the remote configuration once per run, retrying every RETRY_SECONDS until a download
// succeeds. Answers are outside input: the body and its inflated text are capped, and only
// integer members are taken.
class ConfigDownloader {
  public:
    using Query = std::map<std::string, int32_t>;
    using Callback = std::function<void(const ConfigData& received)>;

    static constexpr float RETRY_SECONDS = 10;
    static constexpr size_t MAX_BODY_SIZE = 64 * 1024;
    static constexpr size_t MAX_INFLATED_SIZE = 256 * 1024;
    // Where the configuration comes from: its own address, else the game server's; with neither,
    // nothing is ever requested.
    static constexpr const char* URL_OPTION = "--config-url";
    static constexpr const char* URL_VARIABLE = "QUARN_CONFIG_URL";
    static constexpr const char* ONLINE_URL_OPTION = "--online-url";
    static constexpr const char* ONLINE_URL_VARIABLE = "QUARN_ONLINE_URL";

    static ConfigDownloader* Get() { return _instance; }
    // The base URL from "--config-url URL" (or "--config-url=URL") in the command line, else its
    // environment variable, else the game server's address (ResolveOnlineURL), else the setting.
    static std::string ResolveBaseURL(const std::string& commandLine, const std::string& setting = "");
    // The game server from "--online-url URL" (or "=URL"), else QUARN_ONLINE_URL; empty: none.
    static std::string ResolveOnlineURL(const std::string& commandLine);

    ConfigDownloader();
    ~ConfigDownloader();
    ConfigDownloader(const ConfigDownloader&) = delete;
    ConfigDownloader& operator=(const ConfigDownloader&) = delete;

    void SetBaseURL(const std::string& url) { _baseURL = url; }
    const std::string& GetBaseURL() const { return _baseURL; }

    void Setup(const Query& query, Callback callback);
    // Does nothing at all without a base URL.
    void Update(float dt);
    // Forgets this run's success so the next Update downloads again.
    void ForceDownload();

    // The URL of the next request.
    std::string BuildURL() const;
    // The answer to a request: code and body as they arrived.
    void HandleResponse(int32_t code, const std::vector<uint8_t>& body);

    bool IsDownloaded() const { return _downloaded; }
    bool IsDownloading() const { return _downloading; }
    float GetTimer() const { return _timer; }
    const ConfigData& GetReceived() const { return _received; }

  private:
    void _Download();
    bool _Parse(const std::vector<uint8_t>& body);

    static inline ConfigDownloader* _instance = nullptr;

    std::string _baseURL;
    Query _query;
    ConfigData _received;
    Callback _callback;
    float _timer = -1;
    bool _downloaded = false;
    bool _downloading = false;
    // Answers to a request from before ForceDownload (or from a destroyed downloader) are dropped.
    uint64_t _generation = 0;
};
