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
    // The base URL setting, and what overrides it: the command line, then the environment.
    static constexpr const char* DEFAULT_BASE_URL = "http://127.0.0.1:8080";
    static constexpr const char* URL_OPTION = "--config-url";
    static constexpr const char* URL_VARIABLE = "QUARN_CONFIG_URL";

    static ConfigDownloader* Get() { return _instance; }
    // The base URL from "--config-url URL" (or "--config-url=URL") in the command line, else the
    // environment variable, else the setting.
    static std::string ResolveBaseURL(const std::string& commandLine, const std::string& setting = DEFAULT_BASE_URL);

    ConfigDownloader();
    ~ConfigDownloader();
    ConfigDownloader(const ConfigDownloader&) = delete;
    ConfigDownloader& operator=(const ConfigDownloader&) = delete;

    void SetBaseURL(const std::string& url) { _baseURL = url; }
    const std::string& GetBaseURL() const { return _baseURL; }

    void Setup(const Query& query, Callback callback);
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

    std::string _baseURL = DEFAULT_BASE_URL;
    Query _query;
    ConfigData _received;
    Callback _callback;
    float _timer = -1;
    bool _downloaded = false;
    bool _downloading = false;
    // Answers to a request from before ForceDownload (or from a destroyed downloader) are dropped.
    uint64_t _generation = 0;
};
