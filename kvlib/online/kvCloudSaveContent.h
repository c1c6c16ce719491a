#pragma once

#include "kvlib/core/kvContent.h"

// Lets an instant app's loading screen wait a little for the cloud copy: it stays loading while
// a cloud load is pending or under way and the connection is not known to be off, at most
// MAX_WAIT seconds.
class kvCloudSaveContent : public kvContent {
  public:
    static constexpr float MAX_WAIT = 3;

    kvCloudSaveContent();
    void Load() override;
    void LoadUpdate(float dt) override;

  private:
    void _Decide();
};
