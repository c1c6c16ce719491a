#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Touch.h"

#include <cstdint>
#include <map>
#include <vector>

namespace engine {

// Hands platform input to listeners by fixed priority, lower first, equal priorities in the
// order they were added. A dispatch walks a snapshot: listeners removed during it are skipped,
// listeners added during it first hear the next event.
//
// The platform (window host or script runner) calls the dispatch* entry points. Touch points are
// GL coordinates (bottom-left origin, screen pixels); the dispatcher keeps the Touch objects of
// the fingers that are down, so moves report previous and start locations.
class EventDispatcher {
  public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    static EventDispatcher* getDefault();

    // Retains the listener. Adding a listener that is already registered only logs.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeAllEventListeners();

    // `ids` and `points` pair up by index; a size mismatch logs and dispatches nothing.
    // Began ignores ids already down; the others ignore ids that are not down. Ended and
    // cancelled forget the touches after their listeners ran.
    void dispatchTouchesBegan(const std::vector<int>& ids, const std::vector<Vec2>& points);
    void dispatchTouchesMoved(const std::vector<int>& ids, const std::vector<Vec2>& points);
    void dispatchTouchesEnded(const std::vector<int>& ids, const std::vector<Vec2>& points);
    void dispatchTouchesCancelled(const std::vector<int>& ids, const std::vector<Vec2>& points);
    void dispatchKey(int keyCode, bool pressed);
    // Cursor y is measured from the top of the frame.
    void dispatchMouseMove(float x, float yFromTop);
    void dispatchMouseDown(float x, float yFromTop, int button);
    void dispatchMouseUp(float x, float yFromTop, int button);
    void dispatchMouseScroll(float x, float yFromTop, float scrollX, float scrollY);
    void dispatchEvent(Event& event);

    // Touches currently down, by id.
    std::vector<Touch*> getTouchesDown() const;

    // Drops every listener and every touch.
    void reset();

  private:
    struct Registration {
        RefPtr<EventListener> listener;
        uint64_t sequence = 0;
    };
    void _dispatchTouches(EventTouch::Phase phase, const std::vector<int>& ids,
                          const std::vector<Vec2>& points);

    std::vector<Registration> _listeners; // sorted by (priority, sequence)
    std::map<int, RefPtr<Touch>> _touches;
    uint64_t _sequence = 0;
};

} // namespace engine
