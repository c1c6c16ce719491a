/*
 * Imitates an ad network by answering every initialize, load and show from a script and delivering
 * the results through the executor. An ad object calls _Start, which takes the next scripted
 * outcome and returns a future that a posted task completes after the outcome's delay. For
 * interstitials and rewarded videos a successful show first runs _OpenAd, which records the ad
 * under a new serial number and may post its timed _Close. Closing tells the owner through a
 * callback holding the shared ObjectState, so it still works when the ad object is gone. Network
 * state is guarded by one mutex, which is released before callbacks are called.
 */
#include "platform/ads/DesktopAdNetwork.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace {

// The state an ad object shares with the tasks the network runs for it, which may outlive it.
template <class Listener> struct ObjectState {
    // Listener callbacks run with this mutex held, so SetListener(nullptr) waits for a running
    // callback and none starts after it returns. The mutex is not recursive: a listener must not
    // call, from inside a callback, a method of the same object that takes it.
    std::mutex mutex;
    Listener* listener = nullptr;
    kvAdFutureRef initialize, load, show;

    void SetListener(Listener* next) {
        std::lock_guard<std::mutex> lock(mutex);
        listener = next;
    }
    // The argument is a reference to one of the slots, so the copy is made under the lock and
    // cannot collide with Keep replacing that slot.
    kvAdFutureRef Last(const kvAdFutureRef& future) {
        std::lock_guard<std::mutex> lock(mutex);
        return future;
    }
    // Remembers the future of an operation as its last result, and hands it on.
    kvAdFutureRef Keep(kvAdFutureRef& slot, kvAdFutureRef future) {
        std::lock_guard<std::mutex> lock(mutex);
        slot = future;
        return future;
    }
};

class DesktopInterstitial : public kvInterstitialAdSDK {
  public:
    explicit DesktopInterstitial(DesktopAdNetwork& network) : _network(network) {}
    // Clearing the listener cuts the object off from tasks still queued: they keep the state alive
    // but find no one to call.
    ~DesktopInterstitial() override { _state->SetListener(nullptr); }

    kvAdFutureRef Initialize(const std::string& adUnitId) override {
        // A null request leaves the last recorded request as it was; in LoadAd the empty id
        // likewise leaves the last unit id.
        _network._Requested(adUnitId, nullptr);
        return _state->Keep(_state->initialize, _network._Start(DesktopAdNetwork::Op::INITIALIZE));
    }
    kvAdFutureRef InitializeLastResult() override { return _state->Last(_state->initialize); }
    void SetListener(kvInterstitialListener* listener) override { _state->SetListener(listener); }
    kvAdFutureRef LoadAd(const kvAdRequest& request) override {
        _network._Requested({}, &request);
        return _state->Keep(_state->load, _network._Start(DesktopAdNetwork::Op::LOAD));
    }
    kvAdFutureRef LoadAdLastResult() override { return _state->Last(_state->load); }
    kvAdFutureRef Show() override {
        std::shared_ptr<State> state = _state;
        // The raw pointer serves only to tell the listener which ad changed. It is passed on only
        // while a listener is set, and the destructor clears the listener before the object goes.
        kvInterstitialAdSDK* self = this;
        DesktopAdNetwork& network = _network;
        auto open = [state, self, &network] {
            network._OpenAd(
                [state, self](kvAdPresentationState presentation, bool stranger) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    // A stranger stands for some other ad object of the network.
                    if (state->listener)
                        state->listener->OnPresentationStateChanged(stranger ? nullptr : self, presentation);
                },
                nullptr);
        };
        return _state->Keep(_state->show, _network._Start(DesktopAdNetwork::Op::SHOW, open));
    }
    kvAdFutureRef ShowLastResult() override { return _state->Last(_state->show); }

  private:
    using State = ObjectState<kvInterstitialListener>;

    DesktopAdNetwork& _network;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

class DesktopBanner : public kvBannerViewSDK {
  public:
    explicit DesktopBanner(DesktopAdNetwork& network) : _network(network) {}
    ~DesktopBanner() override { _state->SetListener(nullptr); }

    kvAdFutureRef Initialize(const std::string& adUnitId, int32_t width, int32_t height) override {
        _network._Requested(adUnitId, nullptr);
        // The box starts again at y = 0, so MoveTo has to come after Initialize to have a lasting
        // effect.
        _box = {0, 0, width, height};
        return _state->Keep(_state->initialize, _network._Start(DesktopAdNetwork::Op::INITIALIZE));
    }
    kvAdFutureRef InitializeLastResult() override { return _state->Last(_state->initialize); }
    void SetListener(kvBannerListener* listener) override { _state->SetListener(listener); }
    // The desktop has no screen of its own for it: the bottom is y = 1 of a made-up screen.
    void MoveTo(int32_t position) override {
        if (position == POSITION_BOTTOM) _box.y = 1;
    }
    kvAdBox GetBoundingBox() override { return _box; }
    kvAdFutureRef LoadAd(const kvAdRequest& request) override {
        _network._Requested({}, &request);
        return _state->Keep(_state->load, _network._Start(DesktopAdNetwork::Op::LOAD));
    }
    kvAdFutureRef LoadAdLastResult() override { return _state->Last(_state->load); }
    kvAdFutureRef Show() override {
        // No open step is passed, so showing a banner completes its future without touching the ad
        // on screen or the shown count.
        return _state->Keep(_state->show, _network._Start(DesktopAdNetwork::Op::SHOW));
    }
    kvAdFutureRef ShowLastResult() override { return _state->Last(_state->show); }
    kvAdFutureRef Hide() override {
        // Hiding takes no entry from a script and does not go through the executor: the future is
        // already complete when the caller gets it.
        auto done = kvAdFuture::Pending();
        done->Complete(kvAdFuture::ERROR_NONE);
        return done;
    }

  private:
    using State = ObjectState<kvBannerListener>;

    DesktopAdNetwork& _network;
    std::shared_ptr<State> _state = std::make_shared<State>();
    kvAdBox _box;
};

class DesktopRewardedVideo : public kvRewardedVideoSDK {
  public:
    explicit DesktopRewardedVideo(DesktopAdNetwork& network) : _network(network) {}
    ~DesktopRewardedVideo() override { _state->SetListener(nullptr); }

    kvAdFutureRef Initialize() override {
        // No unit id is recorded here, since a rewarded video names its unit with each LoadAd.
        return _state->Keep(_state->initialize, _network._Start(DesktopAdNetwork::Op::INITIALIZE));
    }
    kvAdFutureRef InitializeLastResult() override { return _state->Last(_state->initialize); }
    void SetListener(kvRewardedListener* listener) override { _state->SetListener(listener); }
    kvAdFutureRef LoadAd(const std::string& adUnitId, const kvAdRequest& request) override {
        _network._Requested(adUnitId, &request);
        return _state->Keep(_state->load, _network._Start(DesktopAdNetwork::Op::LOAD));
    }
    kvAdFutureRef LoadAdLastResult() override { return _state->Last(_state->load); }
    kvAdFutureRef Show() override {
        std::shared_ptr<State> state = _state;
        DesktopAdNetwork& network = _network;
        auto open = [state, &network] {
            network._OpenAd(
                [state](kvAdPresentationState presentation, bool) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    if (state->listener) state->listener->OnPresentationStateChanged(presentation);
                },
                [state] {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    if (state->listener) state->listener->OnRewarded("reward", 1);
                });
        };
        return _state->Keep(_state->show, _network._Start(DesktopAdNetwork::Op::SHOW, open));
    }
    kvAdFutureRef ShowLastResult() override { return _state->Last(_state->show); }

  private:
    using State = ObjectState<kvRewardedListener>;

    DesktopAdNetwork& _network;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

void Present(const DesktopAdNetwork::Presenter& presenter, const HouseAd& ad, bool open) {
    // The presenter and the ad are captured by copy, so the queued call does not depend on the
    // network still existing or on which ad is on screen by then.
    engine::MainThreadQueue::getInstance().post([presenter, ad, open] {
        if (presenter) {
            presenter(ad, open);
        } else if (open) {
            engine::log("house ad: %s on screen%s", ad.game.c_str(), ad.muted ? ", sound off" : "");
        } else {
            engine::log("house ad: closed");
        }
    });
}

} // namespace

DesktopAdNetwork::DesktopAdNetwork(AdExecutor::Mode mode) : _executor(mode) {}

DesktopAdNetwork::~DesktopAdNetwork() {
    // Queued tasks use this object's mutex and fields. The executor is declared first and so
    // destroyed last, which means that without this call its worker could still run tasks after
    // those fields are gone.
    _executor.Stop();
}

void DesktopAdNetwork::SetNetworkInitialization(bool succeeds) {
    std::lock_guard<std::mutex> lock(_mutex);
    _networkInitializes = succeeds;
}

void DesktopAdNetwork::ScriptInitialize(std::vector<AdOutcome> outcomes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _scripts[static_cast<int>(Op::INITIALIZE)] = std::move(outcomes);
    // The count goes back to zero so that a new script starts at its first entry, however far the
    // old one had got. An empty script makes every operation succeed at once.
    _used[static_cast<int>(Op::INITIALIZE)] = 0;
}

void DesktopAdNetwork::ScriptLoad(std::vector<AdOutcome> outcomes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _scripts[static_cast<int>(Op::LOAD)] = std::move(outcomes);
    _used[static_cast<int>(Op::LOAD)] = 0;
}

void DesktopAdNetwork::ScriptShow(std::vector<AdOutcome> outcomes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _scripts[static_cast<int>(Op::SHOW)] = std::move(outcomes);
    _used[static_cast<int>(Op::SHOW)] = 0;
}

void DesktopAdNetwork::SetAdDuration(std::optional<double> seconds) {
    std::lock_guard<std::mutex> lock(_mutex);
    _adSeconds = seconds;
}

void DesktopAdNetwork::SetHouseGames(std::vector<std::string> games) {
    std::lock_guard<std::mutex> lock(_mutex);
    // An empty list is ignored and the old games stay, because _OpenAd divides by the size of the
    // list to pick one. The rotation restarts in either case.
    if (!games.empty()) _houseGames = std::move(games);
    _nextHouseGame = 0;
}

void DesktopAdNetwork::SetPresenter(Presenter presenter) {
    std::lock_guard<std::mutex> lock(_mutex);
    _presenter = std::move(presenter);
}

std::string DesktopAdNetwork::GetAppId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _appId;
}

std::string DesktopAdNetwork::GetLastAdUnitId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastUnitId;
}

kvAdRequest DesktopAdNetwork::GetLastRequest() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lastRequest;
}

bool DesktopAdNetwork::IsAdOnScreen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _showing != 0;
}

std::optional<HouseAd> DesktopAdNetwork::GetAdOnScreen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_showing == 0) return std::nullopt;
    return _onScreen;
}

bool DesktopAdNetwork::Initialize(const std::string& appId) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The id is configuration, not a secret, but the stand-in keeps it out of the log all the same.
    _appId = appId;
    return _networkInitializes;
}

std::unique_ptr<kvInterstitialAdSDK> DesktopAdNetwork::CreateInterstitial() {
    ++_createdInterstitials;
    return std::make_unique<DesktopInterstitial>(*this);
}

std::unique_ptr<kvBannerViewSDK> DesktopAdNetwork::CreateBanner() {
    return std::make_unique<DesktopBanner>(*this);
}

kvRewardedVideoSDK* DesktopAdNetwork::GetRewardedVideo() {
    // Created on first use and owned by the network, so callers get the same object each time and
    // must not delete it.
    if (!_rewarded) _rewarded = std::make_unique<DesktopRewardedVideo>(*this);
    return _rewarded.get();
}

void DesktopAdNetwork::_Requested(const std::string& unitId, const kvAdRequest* request) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!unitId.empty()) _lastUnitId = unitId;
    if (request) _lastRequest = *request;
}

// Call with the mutex held, as it reads the script and advances its counter.
AdOutcome DesktopAdNetwork::_Next(Op op) {
    int index = static_cast<int>(op);
    const std::vector<AdOutcome>& script = _scripts[index];
    if (script.empty()) return AdOutcome::Success();
    // The index stops at the last entry: a script of two answers with entries 0, 1, 1, 1 and so
    // on.
    size_t at = std::min(_used[index], script.size() - 1);
    ++_used[index];
    return script[at];
}

kvAdFutureRef DesktopAdNetwork::_Start(Op op, std::function<void()> onSuccess) {
    AdOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        outcome = _Next(op);
    }
    // An invalid outcome is returned directly and posts nothing, so onSuccess never runs. A NEVER
    // outcome gives a pending future that nothing completes. Both still use up their script entry.
    if (outcome.kind == AdOutcome::Kind::INVALID) return kvAdFuture::Invalid();
    kvAdFutureRef future = kvAdFuture::Pending();
    if (outcome.kind == AdOutcome::Kind::NEVER) return future;
    // The task owns a copy of the future and the callback, so it can finish even if the caller has
    // dropped its own. Any error code skips the callback but still completes the future.
    _executor.Post(outcome.delay, [future, error = outcome.error, onSuccess = std::move(onSuccess)] {
        // The ad is on screen before the show is reported done, as with a real network.
        if (error == kvAdFuture::ERROR_NONE && onSuccess) onSuccess();
        future->Complete(error);
    });
    return future;
}

void DesktopAdNetwork::_OpenAd(Notify notify, std::function<void()> reward) {
    uint64_t serial;
    std::optional<double> seconds;
    HouseAd ad;
    Presenter presenter;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Serials start at 1, which leaves 0 free to mean that no ad is on screen. A show during
        // another ad takes over the slot, and the older ad's timed close then no longer matches.
        serial = _showing = ++_serial;
        _notify = std::move(notify);
        _reward = std::move(reward);
        // The counter wraps around the list: with three games the fourth ad has index 3 % 3 = 0,
        // the first game again. The muted setting is fixed here for as long as the ad is up.
        _onScreen = HouseAd{_houseGames[_nextHouseGame++ % _houseGames.size()], _muted};
        ad = _onScreen;
        seconds = _adSeconds;
        presenter = _presenter;
    }
    ++_shown;
    Present(presenter, ad, true);
    // The task carries the serial and not just "close", so that it can only end this ad. Without a
    // duration nothing is posted and the ad waits for CloseAd.
    if (seconds) _executor.Post(*seconds, [this, serial] { _Close(serial); });
}

void DesktopAdNetwork::_Close(uint64_t serial) {
    Notify notify;
    Presenter presenter;
    HouseAd ad;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // When CloseAd and the timer both target ad 4, the first to run sets _showing to 0 and the
        // second returns here. If ad 5 has opened meanwhile, a late close for 4 leaves it alone.
        if (_showing != serial || serial == 0) return;
        _showing = 0;
        // The callback moves to a local so that it can run after the lock is released, letting the
        // listener call the network. A moved-from function has no defined content, hence the
        // explicit null.
        notify = std::move(_notify);
        _notify = nullptr;
        _reward = nullptr;
        presenter = _presenter;
        ad = _onScreen;
    }
    Present(presenter, ad, false);
    if (notify) notify(KVAD_PRESENTATION_HIDDEN, false);
}

bool DesktopAdNetwork::CloseAd() {
    uint64_t serial;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        serial = _showing;
    }
    if (serial == 0) return false;
    // True means the close is queued, not done: in manual mode the ad stays on screen until the
    // next Advance, for which Advance(0) is enough.
    _executor.Post(0, [this, serial] { _Close(serial); });
    return true;
}

void DesktopAdNetwork::SendStrangerPresentation() {
    Notify notify;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied rather than moved, since the ad stays up and still needs its callback for the
        // real close.
        notify = _notify;
    }
    if (notify) _executor.Post(0, [notify] { notify(KVAD_PRESENTATION_VISIBLE, true); });
}

void DesktopAdNetwork::GrantReward() {
    std::function<void()> reward;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The copy leaves the reward in place, so each call while the ad is up grants one more.
        reward = _reward;
    }
    if (reward) _executor.Post(0, [reward] { reward(); });
}
