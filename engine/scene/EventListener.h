#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Event.h"

#include <functional>
#include <vector>

namespace engine {

// Listeners are reference counted; the dispatcher retains them while registered. Unset
// handlers are skipped. A disabled listener sees nothing.
class EventListener : public Ref {
  public:
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // The priority it was registered with (lower runs first).
    int getFixedPriority() const { return _priority; }
    bool isRegistered() const { return _registered; }

    // Hands the event to the matching handler. Returns false if the event is not of its kind.
    virtual bool handle(Event& event) = 0;

  protected:
    EventListener() = default;

  private:
    friend class EventDispatcher;
    bool _enabled = true;
    bool _registered = false;
    int _priority = 0;
};

// Every touch of a phase at once.
class EventListenerTouchAllAtOnce : public EventListener {
  public:
    using Handler = std::function<void(const std::vector<Touch*>& touches, Event* event)>;
    static EventListenerTouchAllAtOnce* create();

    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

    bool handle(Event& event) override;
};

class EventListenerKeyboard : public EventListener {
  public:
    using Handler = std::function<void(int keyCode, Event* event)>;
    static EventListenerKeyboard* create();

    Handler onKeyPressed, onKeyReleased;

    bool handle(Event& event) override;
};

class EventListenerMouse : public EventListener {
  public:
    using Handler = std::function<void(EventMouse* event)>;
    static EventListenerMouse* create();

    Handler onMouseMove, onMouseDown, onMouseUp, onMouseScroll;

    bool handle(Event& event) override;
};

} // namespace engine
