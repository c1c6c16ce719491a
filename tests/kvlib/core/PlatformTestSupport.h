/*
 * Supplies recording replacements for the platform host and the analytics service, and helpers
 * that keep tests apart. The replacements register themselves on construction and unregister on
 * destruction, so the scope of the object decides when the service exists. PlatformStatics and
 * PlatformTempDir clean up in their destructors too, even when a test stops early at a failed
 * ASSERT.
 */
#pragma once

#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvPlatformHost.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct PlatformMessage {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const PlatformMessage&) const = default;
};

// Stands for the platform side: records every message and installs itself while it lives.
class RecordingHost : public kvPlatformHost {
  public:
    RecordingHost() { Set(this); }
    // Sets null instead of restoring an earlier host, so two hosts must not be nested.
    ~RecordingHost() override { Set(nullptr); }
    void CallFromCPP(const std::string& name, const std::vector<std::string>& args) override {
        sent.push_back({name, args});
    }
    std::string FormatFromCPP(float value, int decimals) override {
        // std::to_string writes six decimals, so 1.5 with 2 gives "host:1.500000/2", which cannot
        // be mistaken for kvGame's own formatting.
        return "host:" + std::to_string(value) + "/" + std::to_string(decimals);
    }
    std::vector<PlatformMessage> sent;
};

// Stands for the analytics service.
class RecordingReporter : public kvAnalyticsReporter {
  public:
    struct Event {
        std::string name, key, value;
        bool operator==(const Event&) const = default;
    };
    RecordingReporter() { _SetInstance(this); }
    ~RecordingReporter() override { _SetInstance(nullptr); }
    void ReportEvent(const std::string& name, const std::string& key, const std::string& value) override {
        events.push_back({name, key, value});
    }
    std::vector<Event> events;
};

// The application's platform statics, back to their start values on both ends of a test.
class PlatformStatics {
  public:
    PlatformStatics() { Reset(); }
    ~PlatformStatics() { Reset(); }
    static void Reset() {
        kvGame::_googleplay_instant = false;
        kvGame::_notification_origin.clear();
        kvGame::_notification_origin_delay = 0;
        kvGame::_cache_dir.clear();
        kvGame::_version_name.clear();
    }
};

// A fresh directory, removed afterwards. Path ends with "/".
class PlatformTempDir {
  public:
    PlatformTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-platform-XXXXXX").string();
        // mkdtemp writes the final name into the buffer it is given, so it needs a modifiable
        // string. It returns null on failure, and path is then empty.
        char* made = mkdtemp(pattern.data());
        path = made ? std::string(made) + "/" : std::string();
    }
    ~PlatformTempDir() {
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, as befits a
        // destructor.
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    PlatformTempDir(const PlatformTempDir&) = delete;
    PlatformTempDir& operator=(const PlatformTempDir&) = delete;
    std::string path;
};
