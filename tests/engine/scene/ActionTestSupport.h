#pragma once

#include "SceneTestSupport.h"

#include "engine/scene/Actions.h"

namespace scenetest {

// Interval action that records every progress value and counts its stops.
class Recorder : public engine::ActionInterval {
  public:
    struct Log {
        std::vector<float> updates;
        int starts = 0, stops = 0;
    };

    static Recorder* create(float duration, std::shared_ptr<Log> log) {
        auto* r = new Recorder();
        r->_log = std::move(log);
        if (!r->initWithDuration(duration)) {
            r->release();
            return nullptr;
        }
        r->autorelease();
        return r;
    }
    void startWithTarget(engine::Node* target) override {
        ++_log->starts;
        ActionInterval::startWithTarget(target);
    }
    void update(float t) override { _log->updates.push_back(t); }
    void stop() override {
        ++_log->stops;
        ActionInterval::stop();
    }

  private:
    std::shared_ptr<Log> _log;
};

inline std::shared_ptr<Recorder::Log> newLog() {
    return std::make_shared<Recorder::Log>();
}

// Exact in binary, so frame-boundary cases do not depend on float round-off.
constexpr float QUARTER = 0.25f;

} // namespace scenetest
