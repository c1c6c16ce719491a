/*
 * Requests the configuration over HTTP, unpacks and checks the answer, and passes its integers to
 * a callback. Update paces the attempts and calls _Download, whose answer comes back through
 * HandleResponse and _Parse. The timer is negative until a first attempt has ended, then counts
 * the seconds since the last one ended. Setup belongs before the first Update, since the request
 * is built from its query and the answer goes to its callback.
 */
#include "game/config/ConfigDownloader.h"

#include "game/config/Config.h"

#include "kvlib/core/kvNet.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/json/kvJsonReader.h"

#include "engine/core/Inflate.h"
#include "engine/core/Log.h"

#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

bool IsInt32(const Json::Value& value) {
    // isInt also accepts a real number with a whole value, such as 3.0, so the stored type is
    // checked too; isInt then adds the range check.
    return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt();
}

bool IsInt64(const Json::Value& value) {
    return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt64();
}

} // namespace

namespace {

// "OPTION VALUE" or "OPTION=VALUE" in the command line, else the environment variable.
std::string FromLineOrEnvironment(const std::string& commandLine, const std::string& option,
                                  const char* variable) {
    std::istringstream words(commandLine);
    std::string word;
    // Words split at whitespace, so a value cannot contain spaces. The first match with a value
    // wins; an option that is the last word falls through to the environment.
    while (words >> word) {
        if (word == option) {
            std::string value;
            if (words >> value) return value;
        } else if (word.rfind(option + "=", 0) == 0) {
            // "OPTION=" with nothing after it returns an empty string here, without a look at the
            // environment.
            return word.substr(option.size() + 1);
        }
    }
    if (const char* fromEnvironment = std::getenv(variable); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return {};
}

} // namespace

std::string ConfigDownloader::ResolveOnlineURL(const std::string& commandLine) {
    return FromLineOrEnvironment(commandLine, ONLINE_URL_OPTION, ONLINE_URL_VARIABLE);
}

std::string ConfigDownloader::ResolveBaseURL(const std::string& commandLine, const std::string& setting) {
    std::string own = FromLineOrEnvironment(commandLine, URL_OPTION, URL_VARIABLE);
    if (!own.empty()) return own;
    std::string online = ResolveOnlineURL(commandLine);
    return online.empty() ? setting : online;
}

ConfigDownloader::ConfigDownloader() {
    if (_instance) engine::log("already an instance?");
    _instance = this;
}

ConfigDownloader::~ConfigDownloader() {
    if (!_instance) {
        engine::log("already released?");
    } else if (_instance == this) {
        _instance = nullptr;
    }
    ++_generation;
}

void ConfigDownloader::Setup(const Query& query, Callback callback) {
    _query = query;
    _callback = std::move(callback);
}

void ConfigDownloader::Update(float dt) {
    if (_baseURL.empty() || _downloaded || _downloading) return;
    // A negative timer means go now. Otherwise the step that takes the timer past RETRY_SECONDS
    // only adds time, and the next Update sends the request.
    if (_timer < 0 || _timer > RETRY_SECONDS) {
        _Download();
    } else {
        _timer += dt;
    }
}

void ConfigDownloader::ForceDownload() {
    _downloaded = false;
    _downloading = false;
    _timer = -1;
    // Makes the answer to a request still in flight fail the check in _Download, so it cannot be
    // taken for the new one.
    ++_generation;
}

std::string ConfigDownloader::BuildURL() const {
    std::string url = _baseURL + "/kelvaro/" + kvGenerics::GetGameShortName() + "/config";
    // The first pair follows '?', later ones '&': a=1 and b=2 give "?a=1&b=2".
    char separator = '?';
    for (const auto& [key, value] : _query) {
        url += separator + key + "=" + std::to_string(value);
        separator = '&';
    }
    return url;
}

void ConfigDownloader::_Download() {
    kvNet* net = kvNet::Get();
    if (!net) {
        // No web service: counts as a failed attempt, so it is tried again later.
        _timer = 0;
        return;
    }
    // Set before the call: if the answer came from inside HTTP, setting it afterwards would leave
    // it true and block later attempts.
    _downloading = true;
    uint64_t generation = _generation;
    // The service outlives no downloader: the check below drops answers for a gone one.
    net->HTTP(BuildURL(), [this, generation](int32_t code, const std::vector<uint8_t>& body) {
        // The static pointer is compared first because it can be read after this object is gone;
        // the member _generation cannot.
        if (_instance != this || generation != _generation) return;
        HandleResponse(code, body);
    });
}

void ConfigDownloader::HandleResponse(int32_t code, const std::vector<uint8_t>& body) {
    // Each answer ends the attempt and restarts the wait, so a bad code or body is retried after
    // the same delay.
    _downloading = false;
    _timer = 0;
    if (code != 200) {
        engine::log("config: download failed (code %d), retrying", code);
        return;
    }
    if (!_Parse(body)) return;
    _downloaded = true;
    if (_callback) _callback(_received);
}

bool ConfigDownloader::_Parse(const std::vector<uint8_t>& body) {
    if (body.size() > MAX_BODY_SIZE) {
        engine::log("config: answer of %zu bytes is over the limit", body.size());
        return false;
    }
    std::vector<uint8_t> stream = body;
    std::vector<uint8_t> text;
    // Unscrambling comes before inflating, and the output limit keeps a small body from growing
    // without bound. Empty text is refused as well.
    if (!kvGenerics::DecodeKV(stream, KVFILE_SCRAMBLED) ||
        !engine::inflateBytes(stream, text, MAX_INFLATED_SIZE) || text.empty()) {
        engine::log("config: answer is not a packed file");
        return false;
    }
    Json::Value root;
    std::string errors;
    const char* begin = reinterpret_cast<const char*>(text.data());
    kvJsonReader::Options options;
    options.maxBytes = MAX_INFLATED_SIZE;
    // A document that does not parse (or nests absurdly deep) is a bad answer like any other.
    if (!kvJsonReader::Parse(std::string_view(begin, text.size()), root, &errors, options)) {
        engine::log("config: answer is not JSON: %s", errors.c_str());
        return false;
    }
    // Only an object root is used.
    _received.Clear();
    // Valid JSON with another root still counts as a success: the callback gets an empty set and
    // nothing is retried.
    if (!root.isObject()) return true;
    for (const std::string& name : root.getMemberNames()) {
        const Json::Value& value = root[name];
        // Unsuitable members are skipped one by one: {"a": 5, "b": "x", "c": 3000000000} keeps
        // only a.
        if (IsInt32(value)) _received.params[name] = value.asInt();
    }
    const Json::Value& time = root["time"];
    // A missing "time" reads as a null value and fails the check, which leaves the clock as it
    // was.
    if (IsInt64(time)) {
        if (Config* config = Config::Get()) config->SetServerTime(time.asInt64());
    }
    return true;
}
