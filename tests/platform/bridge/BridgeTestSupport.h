/*
 * Helpers that give each bridge test its own directory, environment and platform statics, and put
 * things back when they go out of scope. The clean-up lies in destructors, so it also happens when
 * an ASSERT leaves the test early.
 */
#pragma once

#include "kvlib/core/kvGame.h"

#include "engine/core/MainThreadQueue.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// A fresh directory, removed afterwards. Path ends with "/".
class BridgeTempDir {
  public:
    BridgeTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-bridge-XXXXXX").string();
        // mkdtemp replaces the X characters in place and creates the directory. If it fails, path
        // stays empty.
        char* made = mkdtemp(pattern.data());
        path = made ? std::string(made) + "/" : std::string();
    }
    ~BridgeTempDir() {
        // With an error code, remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BridgeTempDir(const BridgeTempDir&) = delete;
    BridgeTempDir& operator=(const BridgeTempDir&) = delete;
    std::string path;
};

// A file that cannot be opened reads as empty text.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Sets an environment variable (or removes it, for none) and puts it back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        // The old value is copied because setenv may invalidate the pointer. An unset variable
        // leaves _old empty, and the destructor then removes the variable instead of setting it to
        // nothing.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* _name;
    std::optional<std::string> _old;
};

// The application's platform statics, back to their start values on both ends of a test.
class BridgeStatics {
  public:
    BridgeStatics() { Reset(); }
    ~BridgeStatics() {
        // Messages still queued may write to these statics, so they are delivered before the reset
        // and cannot leak into the next test.
        engine::MainThreadQueue::getInstance().drain();
        Reset();
    }
    static void Reset() {
        kvGame::_googleplay_instant = false;
        kvGame::_notification_origin.clear();
        kvGame::_notification_origin_delay = 0;
        kvGame::_cache_dir.clear();
        kvGame::_version_name.clear();
    }
};
