/*
 * Drives one ad slot by flags and polling. Load, Show and Hide record a wish; Update runs the
 * state machine, which takes up the wish in the state that can serve it and calls the virtual
 * hooks a subclass supplies. A completion hook returns true once its operation has ended, and the
 * error string it filled picks between the next state and KVAD_FAILURE. A failed or closed ad
 * leaves through _GetNextAdState, so the subclass decides how much is set up again.
 */
#include "kvlib/ads/kvAdBase.h"

#include "kvlib/ads/kvAds.h"
#include "kvlib/analytics/kvAnalytics.h"
#include "kvlib/core/kvGame.h"

#include "engine/core/Log.h"

kvAdBase::kvAdBase(kvAdType type, std::string adUnitId) : _type(type), _adUnitId(std::move(adUnitId)) {
    // Tests the member, since the parameter has been moved from. The check happens once, so a
    // failed network initialisation has to be recorded before the unit is created.
    bool disabled = _adUnitId.empty() || _global_init_failed || (type == KVAD_INTERSTITIAL && kvGame::_googleplay_instant);
    _state = disabled ? KVAD_DISABLED : KVAD_TO_INITIALIZE;
}

bool kvAdBase::Load() {
    if (_state == KVAD_DISABLED) return false;
    _loadRequested = true;
    return true;
}

// Also withdraws a hide that has not been carried out yet, so the later call wins.
void kvAdBase::Show() {
    if (_state != KVAD_SHOWING_AD) _showRequested = true;
    _hideRequested = false;
}

void kvAdBase::Hide() {
    if (_type != KVAD_BANNER) engine::log("invalid type");
    if (_state == KVAD_SHOWING_AD) _hideRequested = true;
    _showRequested = false;
}

// A load that failed with X, seen in KVAD_FAILURE, reads " L:X Code:1".
std::string kvAdBase::GetErrorText() const {
    std::string text;
    if (_initError != ErrorSuccess) text += " I:" + _initError;
    if (_loadError != ErrorSuccess) text += " L:" + _loadError;
    if (_showError != ErrorSuccess) text += " S:" + _showError;
    return text + " Code:" + std::to_string(_state);
}

void kvAdBase::Update(float dt) {
    if (_state == KVAD_DISABLED) return;
    // Several states can pass in one frame. The bound only guards against a network object that
    // would complete every operation at once forever.
    for (int run = 0; run < 32; ++run) {
        kvAdState before = _state;
        _UpdateStateMachine(dt);
        if (_state == before) break;
    }
}

void kvAdBase::_SetState(kvAdState state) {
    _state = state;
    _timeInState = 0;
}

void kvAdBase::_UpdateStateMachine(float dt) {
    _timeInState += dt;
    switch (_state) {
    case KVAD_FAILURE:
        if (_timeInState > FAILURE_SECONDS) _SetState(_GetNextAdState());
        break;
    case KVAD_TO_INITIALIZE:
        _Initialize();
        _SetState(KVAD_INITIALIZING);
        break;
    case KVAD_INITIALIZING:
        if (_InitializationComplete(_initError)) {
            // Reported before the state changes, so the event names the operation that ended,
            // INITIALIZING here, and not its outcome.
            _Analytics(_initError);
            _SetState(_initError == ErrorSuccess ? KVAD_INITIALIZED : KVAD_FAILURE);
        }
        break;
    case KVAD_INITIALIZED:
        if (_loadRequested) {
            _loadRequested = false;
            _Load();
            _SetState(KVAD_LOADING_AD);
        }
        break;
    case KVAD_LOADING_AD:
        if (_AdLoaded(_loadError)) {
            _Analytics(_loadError);
            _SetState(_loadError == ErrorSuccess ? KVAD_LOADED_AD : KVAD_FAILURE);
        }
        break;
    case KVAD_LOADED_AD:
        if (_showRequested) {
            _showRequested = false;
            // A banner skips KVAD_LAUNCHED_AD, so _AdShowed is not polled for it.
            if (_Show()) _SetState(_type == KVAD_BANNER ? KVAD_SHOWING_AD : KVAD_LAUNCHED_AD);
        }
        break;
    case KVAD_LAUNCHED_AD:
        if (_AdShowed(_showError)) {
            _Analytics(_showError);
            _SetState(_showError == ErrorSuccess ? KVAD_SHOWING_AD : KVAD_FAILURE);
        }
        break;
    case KVAD_SHOWING_AD:
        if (_type == KVAD_BANNER) {
            if (_hideRequested) {
                _hideRequested = false;
                _Hide();
                // Back to loaded, so the next Show needs no new load.
                _SetState(KVAD_LOADED_AD);
            }
        } else if (_AdClosed()) {
            _SetState(KVAD_SHOWED_AD);
        } else if (_timeInState > SHOWING_TIMEOUT_SECONDS) {
            _SetState(KVAD_FAILURE);
        }
        break;
    case KVAD_SHOWED_AD:
        if (kvAnalytics* analytics = kvAnalytics::Get()) analytics->AddAdViewEvent(AdTypeStr());
        // Runs the application's function while the state is still KVAD_SHOWED_AD. A Load made
        // inside it only sets the flag, which is served once the unit is initialised again.
        _Event(KVADS_EVENT_CLOSED_AD);
        _SetState(_GetNextAdState());
        break;
    case KVAD_DISABLED:
        break;
    }
}

void kvAdBase::_Event(kvAdsEvent event) {
    if (kvAds* ads = kvAds::Get(); ads && ads->GetEventFunction()) ads->GetEventFunction()(event, _type);
}

void kvAdBase::_Analytics(const std::string& error) {
    if (kvAnalytics* analytics = kvAnalytics::Get()) {
        analytics->AddEvent("ads", "ad_type", AdTypeStr(), "ad_state", AdStateStr(_state), "info", error);
    }
}
