#pragma once

#include <functional>
#include <string>
#include <vector>

// The platform side of the message bridge: what receives the messages the library sends and
// formats numbers the platform's way. On a phone this is the application's Java class; the
// desktop program installs its own.
class kvPlatformHost {
  public:
    virtual ~kvPlatformHost() = default;

    // One outgoing message: a name and its texts.
    virtual void CallFromCPP(const std::string& name, const std::vector<std::string>& args) = 0;
    // A number as the platform writes it, with a fixed number of decimals.
    virtual std::string FormatFromCPP(float value, int decimals) = 0;

    // The installed host, or none; the host stays owned by whoever installs it.
    static kvPlatformHost* Get() { return _instance; }
    static void Set(kvPlatformHost* host) { _instance = host; }

    // Where the activity results of nativeOnActivityResult go (the Play Games connection).
    using ActivityResultHandler =
        std::function<void(void* activity, int requestCode, int resultCode, void* intent)>;
    static void SetActivityResultHandler(ActivityResultHandler handler);

  private:
    friend void nativeOnActivityResult(void* activity, int requestCode, int resultCode, void* intent);
    static inline kvPlatformHost* _instance = nullptr;
    static ActivityResultHandler _activityResultHandler;
};

// The entry points the platform side calls, on the main thread. A phone exports them to Java;
// the desktop calls them directly.
void CallFromJava(const std::string& name, const std::string& text);
void CallFromJava4(const std::string& name, const std::string& text1, const std::string& text2,
                   const std::string& text3, const std::string& text4);
void nativeOnActivityResult(void* activity, int requestCode, int resultCode, void* intent);
