#pragma once

#include "kvlib/core/kvManager.h"

#include <functional>
#include <string>

// Platform notifications through the bridge: schedule, cancel, ask for permission and hear back
// the registration. An instant app has none.
class kvNotifications : public kvManager {
  public:
    using RegisterCallback = std::function<void(const std::string& token)>;

    static kvNotifications* Get() { return _instance; }

    kvNotifications();
    ~kvNotifications() override;
    kvNotifications(const kvNotifications&) = delete;
    kvNotifications& operator=(const kvNotifications&) = delete;

    static bool IsEnabled();
    void Set(const std::string& identifier, int value, const std::string& text);
    void Cancel(const std::string& identifier);
    void AskPermissions(RegisterCallback callback);
    // The platform's answer to AskPermissions.
    void Registered(const std::string& token);

  private:
    static inline kvNotifications* _instance = nullptr;
    RegisterCallback _registerCallback;
};
