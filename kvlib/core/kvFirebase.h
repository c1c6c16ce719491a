#pragma once

#include "kvlib/core/kvManager.h"

#include <memory>

// The SDK's application object, opaque here: the ad and analytics modules receive it.
class kvFirebaseApp {
  public:
    virtual ~kvFirebaseApp() = default;
};

// The Firebase SDK's entry point: creates the application with default options.
class kvFirebaseSDK {
  public:
    virtual ~kvFirebaseSDK() = default;
    // Null when the SDK could not create it.
    virtual std::unique_ptr<kvFirebaseApp> CreateApp() = 0;
};

// Holds the Firebase application for the ad and analytics services.
class kvFirebase : public kvManager {
  public:
    static kvFirebase* Get() { return _instance; }
    // The SDK the next Install uses; owned by the caller, who keeps it alive past the service.
    static void SetSDK(kvFirebaseSDK* sdk) { _sdk = sdk; }
    static kvFirebaseSDK* GetSDK() { return _sdk; }

    kvFirebase();
    ~kvFirebase() override;
    kvFirebase(const kvFirebase&) = delete;
    kvFirebase& operator=(const kvFirebase&) = delete;

    void Install() override;

    // None before Install, or when the SDK failed.
    kvFirebaseApp* GetApp() const { return _app.get(); }

  private:
    static inline kvFirebase* _instance = nullptr;
    static inline kvFirebaseSDK* _sdk = nullptr;
    std::unique_ptr<kvFirebaseApp> _app;
};
