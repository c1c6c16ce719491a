#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/data/kvFileFormat.h"

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The framework's generic utilities: whole-file reading and writing in the three storage formats,
// text helpers, a JSON merge, the maker's URLs and time services. Everything is static except the
// platform-dependent time services, which kvGenericsImpl provides.
class kvGenerics : public kvManager {
  public:
    // Inflating a packed file stops with a failure beyond this size.
    static constexpr size_t MAX_INFLATED_SIZE = size_t{64} << 20;
    // No data file of the framework comes near this; readers of smaller kinds pass their own.
    static constexpr int64_t MAX_FILE_SIZE = int64_t{64} << 20;

    kvGenerics();
    ~kvGenerics() override;
    kvGenerics(const kvGenerics&) = delete;
    kvGenerics& operator=(const kvGenerics&) = delete;
    static kvGenerics* Get() { return _instance; }

    // Seconds since 1970-01-01 UTC, truncated.
    virtual int64_t GetUTCTime() = 0;
    virtual void Sleep(float seconds) = 0;
    // The given moment (now when none) in local time; every output is optional. Month 0..11,
    // day of month 1..31, day of year 0..365.
    virtual void GetLocalDateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                  int32_t* second, int32_t* dayOfYear,
                                  std::optional<int64_t> time = std::nullopt) = 0;

    // Files. Reads go through the engine's search paths; writes take absolute paths and replace
    // the file atomically (the old content survives a failed write). On failure outputs are
    // left unchanged.
    // maxSize: the largest file (as stored) this kind of file can be; a larger one is refused
    // before it is read.
    static bool LoadFile(const std::string& path, std::string& out, kvFileFormat format,
                         int64_t maxSize = MAX_FILE_SIZE);
    static bool LoadFile(const std::string& path, std::vector<uint8_t>& out, kvFileFormat format,
                         int64_t maxSize = MAX_FILE_SIZE);
    static bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes, kvFileFormat format);
    static bool SaveFile(const std::string& path, const std::string& text, kvFileFormat format);
    // Unscrambles (and for the packed format inflates) in place; the data is unchanged on failure.
    static bool DecodeKV(std::vector<uint8_t>& data, kvFileFormat format);
    // The inverse, for the data tools: scrambles, and for the packed format deflates first.
    static bool EncodeKV(std::vector<uint8_t>& data, kvFileFormat format);

    // Text.
    static std::string Replace(const std::string& text, const std::string& from, const std::string& to);
    static void SplitEachLine(const std::string& text, std::vector<std::string>& out);
    static void SplitWithDelim(const std::string& text, char delimiter, std::vector<std::string>& out,
                               int limit = -1);
    static char HexCharToChar(char c);
    static unsigned char Hex2CharsToChar(char high, char low);
    static unsigned char Hex2CharsToChar(char16_t high, char16_t low);
    static void ConvertToHMS(int32_t seconds, int32_t& hours, int32_t& minutes, int32_t& secondsOut);

    // A copy of base with overlay merged in; arrays under appendKeys are appended, not merged.
    static Json::Value MergeJson(const Json::Value& base, const Json::Value& overlay,
                                 const std::vector<std::string>& appendKeys);

    // The maker's pages (configuration).
    static const char* const FacebookURL;
    static const char* const TwitterURL;
    static const char* const InstagramURL;
    static const char* const DiscordURL;
    static const char* const WebURL;
    static const char* const PrivacyPolicyURL;
    static const char* const TermsOfUseURL;
    static const char* const MAIL_DOMAIN;
    static const char* const PUBLISHER_NAME;
    static const char* const SHARE_BASE_URL;

    // The application's identity, used by the links below and as the default save name. The
    // application object sets it at start.
    static void SetGameInfo(const std::string& shortName, const std::string& platformShortName,
                            const std::string& package);
    static std::string GetGameShortName();
    // Opens a URL on the platform (browser, store, mail client); the application object installs
    // the engine's opener. Without one the request is logged and dropped.
    using URLOpener = std::function<bool(const std::string& url)>;
    static void SetURLOpener(URLOpener opener);

    static std::string MailURL();
    static void OpenURL(const std::string& url);
    static std::string MoreGamesURL();
    static std::string ShareURL(const std::string& text);
    static void RateGame();

  private:
    static kvGenerics* _instance;
};
