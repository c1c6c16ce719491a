#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Notifications on the desktop: there is no system tray to fill, so each scheduled notification
// is logged and kept in a JSON file of the save directory (surviving restarts, as scheduled
// notifications do) until it is cancelled.
class DesktopNotifications {
  public:
    static constexpr const char* FILE_NAME = "notifications.json";
    static constexpr int64_t MAX_FILE_SIZE = int64_t{1} << 20;

    struct Notification {
        std::string id;
        int64_t delay = 0;  // the integer argument, taken as seconds from the time it was set
        int64_t dueUtc = 0; // seconds since 1970
        std::string text;
    };

    explicit DesktopNotifications(std::string saveDir);

    // The same identifier replaces the earlier notification.
    void set(const std::string& id, const std::string& delay, const std::string& text);
    void cancel(const std::string& id);
    std::vector<Notification> scheduled() const { return _scheduled; }
    std::string path() const { return _saveDir + FILE_NAME; }

  private:
    void _load();
    void _save() const;

    std::string _saveDir;
    std::vector<Notification> _scheduled;
};

} // namespace platform
