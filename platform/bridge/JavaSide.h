#pragma once

#include "platform/bridge/DesktopNotifications.h"
#include "platform/bridge/DesktopShare.h"

#include "kvlib/core/kvPlatformHost.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class FacebookStandIn;

// The desktop in place of the application's Java side: answers the library's messages the way a
// desktop user would expect and sends the messages the platform sends at start. Everything it
// sends reaches the library on the main thread.
class JavaSide : public kvPlatformHost {
  public:
    static constexpr const char* DEFAULT_TOKEN = "desktop-notification-token";

    struct Options {
        std::string saveDir;  // ends with "/"
        std::string cacheDir; // ends with "/"
        std::string versionName;
        bool instant = false;
        // The token of the answer to a permission request; none: no answer.
        std::optional<std::string> registrationToken = std::string(DEFAULT_TOKEN);

        // The desktop's values: the engine's writable directory, the user's cache directory, the
        // data file "version", and "-instant" from the application's command line.
        static Options forDesktop(const std::string& commandLine);
    };

    struct Message {
        std::string name;
        std::vector<std::string> args;
        bool operator==(const Message&) const = default;
    };

    // facebook: where the "facebook" events go; none: they are only recorded.
    explicit JavaSide(Options options, FacebookStandIn* facebook = nullptr);
    ~JavaSide() override;
    JavaSide(const JavaSide&) = delete;
    JavaSide& operator=(const JavaSide&) = delete;

    // Becomes (or stops being) the library's platform host.
    void install();
    void uninstall();
    // "cachedir", "version_name" and, for an instant app only, "googleplay_instant" "1". Call on
    // the main thread before the application's launch call, which reads them.
    void sendStartupMessages();

    void CallFromCPP(const std::string& name, const std::vector<std::string>& args) override;
    std::string FormatFromCPP(float value, int decimals) override;

    // Messages to the library, as the platform would send them from its own threads: safe from any
    // thread, delivered on the main thread at the next frame (through the main-thread queue).
    void post(const std::string& name, const std::string& text);
    void post4(const std::string& name, const std::string& text1, const std::string& text2,
               const std::string& text3, const std::string& text4);

    // What the library sent, in order.
    std::vector<Message> sent() const;
    // What reached the library from here, in order (start-up messages included).
    std::vector<Message> delivered() const;

    // Where "ad_muted" goes besides the log: the desktop ad network mutes its house ads.
    void setAdMutedHandler(std::function<void(bool muted)> handler) { _adMuted = std::move(handler); }
    // Where "restart" (the language to start again in) and "closing" (the note to show once
    // closed) go: the host that runs the program.
    using HostRequest = std::function<void(const std::string& name, const std::string& text)>;
    void setHostRequestHandler(HostRequest handler) { _hostRequest = std::move(handler); }

    const Options& options() const { return _options; }
    DesktopNotifications& notifications() { return _notifications; }
    DesktopShare& sharing() { return _share; }

  private:
    struct Inbox {
        std::mutex mutex;
        std::vector<Message> delivered;
    };
    static void _deliver(const std::shared_ptr<Inbox>& inbox, const Message& message);

    Options _options;
    std::function<void(bool muted)> _adMuted;
    HostRequest _hostRequest;
    FacebookStandIn* _facebook;
    DesktopNotifications _notifications;
    DesktopShare _share;
    mutable std::mutex _sentMutex;
    std::vector<Message> _sent;
    // Shared with queued deliveries, which may run after this object is gone.
    std::shared_ptr<Inbox> _inbox = std::make_shared<Inbox>();
};

} // namespace platform
