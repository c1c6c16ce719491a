#pragma once

#include "platform/sdk/StandIn.h"

#include "kvlib/core/kvFirebase.h"

namespace platform {

// The desktop Firebase application: always created, unless the failure switch is on (then the
// services that need it start without it).
class FirebaseAppStandIn : public kvFirebaseSDK, public StandIn {
  public:
    explicit FirebaseAppStandIn(std::shared_ptr<JsonLinesFile> file);

    std::unique_ptr<kvFirebaseApp> CreateApp() override;

    void setFailing(bool failing);
    int createdCount() const;

  private:
    bool _failing = false;
    int _created = 0;
};

} // namespace platform
