#pragma once

#include "kvlib/ads/kvAdTypes.h"

#include "engine/core/Geometry.h"

#include <string>

// One ad slot driven by a state machine: initialise the network's object, load when asked, show
// when asked and loaded, wait for the close, start over. Failures wait FAILURE_SECONDS.
class kvAdBase {
  public:
    static constexpr const char* ErrorSuccess = "Success";
    static constexpr float FAILURE_SECONDS = 30;
    static constexpr float SHOWING_TIMEOUT_SECONDS = 180;
    static inline bool _global_init_failed = false;

    // The initial state follows: disabled without an id, after a failed network initialisation,
    // and for an interstitial in an instant app.
    kvAdBase(kvAdType type, std::string adUnitId);
    virtual ~kvAdBase() = default;
    kvAdBase(const kvAdBase&) = delete;
    kvAdBase& operator=(const kvAdBase&) = delete;

    // Requests, carried out by the state machine.
    bool Load();
    void Show();
    void Hide();

    virtual engine::Rect GetBannerAdRect() const { return engine::Rect(); }
    virtual void Update(float dt);

    kvAdState GetState() const { return _state; }
    kvAdType GetType() const { return _type; }
    const char* AdTypeStr() const { return ::AdTypeStr(_type); }
    const std::string& GetAdUnitId() const { return _adUnitId; }
    std::string GetErrorText() const;
    float GetTimeInState() const { return _timeInState; }
    bool IsLoadRequested() const { return _loadRequested; }
    bool IsShowRequested() const { return _showRequested; }

  protected:
    virtual void _SetState(kvAdState state);
    virtual void _UpdateStateMachine(float dt);
    virtual kvAdState _GetNextAdState() { return KVAD_INITIALIZING; }
    virtual void _Load() {}
    virtual bool _Show() { return false; }
    virtual bool _Hide() { return false; }
    virtual void _Initialize() {}
    virtual bool _InitializationComplete(std::string& error) = 0;
    virtual bool _AdLoaded(std::string& error) = 0;
    virtual bool _AdShowed(std::string& error) = 0;
    virtual bool _AdClosed() = 0;

    void _Event(kvAdsEvent event);
    void _Analytics(const std::string& error);

    kvAdType _type;
    std::string _adUnitId;
    kvAdState _state = KVAD_DISABLED;
    bool _loadRequested = false;
    bool _showRequested = false;
    bool _hideRequested = false;
    float _timeInState = 0;
    std::string _initError = ErrorSuccess;
    std::string _loadError = ErrorSuccess;
    std::string _showError = ErrorSuccess;
};
