/*
 * Sends key, touch and mouse events straight into a dispatcher owned by the fixture and compares
 * the handler calls with an expected list. Handlers append short strings to that list, so one
 * comparison covers who was called, in what order and with which value. Several tests add or
 * remove listeners from inside a handler, after draining the autorelease pool so that the
 * dispatcher holds the last reference. The touch tests add a listener that copies what each touch
 * reports in each phase, which lets them follow a touch from start to end.
 */
#include "SceneTestSupport.h"

#include "engine/core/Log.h"

using namespace engine;
using namespace scenetest;

namespace {

using Lines = std::vector<std::string>;

class Dispatch : public SceneTest {
  protected:
    EventDispatcher d;
    Lines calls;

    // Registers a listener that logs "name:code" and returns it without passing on ownership.
    // After a pool drain the pointer is good only while the listener stays registered. The name is
    // copied into the handler, which outlives this call.
    EventListenerKeyboard* keys(const std::string& name, int priority) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name](int code, Event*) {
            calls.push_back(name + ":" + std::to_string(code));
        };
        d.addEventListenerWithFixedPriority(l, priority);
        return l;
    }
};

TEST_F(Dispatch, LowerPriorityFirstEqualInOrderOfAddition) {
    keys("b", -1);
    keys("a", -100000);
    keys("c", -1);
    keys("d", 5);
    // Added as b, a, c, d. Sorting puts a first and d last, while b and c share -1 and keep the
    // order in which they were added.
    d.dispatchKey(KeyCode::BACK, true);
    EXPECT_EQ(calls, (Lines{"a:6", "b:6", "c:6", "d:6"}));
}

TEST_F(Dispatch, RemovalDuringDispatchSkipsAndAdditionWaits) {
    EventListenerKeyboard* second = nullptr;
    auto* first = EventListenerKeyboard::create();
    first->onKeyPressed = [&](int, Event*) {
        calls.push_back("first");
        // Read through a reference, because second is assigned only after this handler has been
        // written.
        d.removeEventListener(second);
        // Priority -50 lies before the running listener's -10, but a listener added during a
        // dispatch must wait for the next one whatever its place in the order.
        keys("added", -50);
    };
    d.addEventListenerWithFixedPriority(first, -10);
    second = keys("second", 0);
    AutoreleasePool::getInstance().drain(); // the dispatcher's reference is the only one
    d.dispatchKey(1, true);
    EXPECT_EQ(calls, (Lines{"first"}));
    calls.clear();
    // Left in place, this listener would run again in the next dispatch and add yet another one.
    d.removeEventListener(first);
    d.dispatchKey(2, true);
    EXPECT_EQ(calls, (Lines{"added:2"}));
}

TEST_F(Dispatch, ListenerRemovingItselfKeepsRunningSafely) {
    auto* l = EventListenerKeyboard::create();
    int calls2 = 0;
    l->onKeyPressed = [&](int, Event*) {
        // Gives up the last reference while the handler is still running. The handler and its
        // captures live inside the listener, so the dispatcher must keep it alive until the call
        // returns, or the next line would use freed memory.
        d.removeEventListener(l);
        ++calls2;
    };
    d.addEventListenerWithFixedPriority(l, 0);
    AutoreleasePool::getInstance().drain();
    d.dispatchKey(1, true);
    d.dispatchKey(1, true);
    EXPECT_EQ(calls2, 1);
}

TEST_F(Dispatch, DisabledListenersAndStopPropagation) {
    auto* quiet = keys("quiet", -5);
    // It stays registered with the lowest priority number, so it would be called first if the
    // dispatcher did not check the flag.
    quiet->setEnabled(false);
    auto* stopper = EventListenerKeyboard::create();
    stopper->onKeyPressed = [&](int, Event* e) {
        calls.push_back("stopper");
        e->stopPropagation();
    };
    d.addEventListenerWithFixedPriority(stopper, 0);
    // Comes after the stopper in priority order, so its missing entry shows that stopping reaches
    // the remaining listeners.
    keys("after", 1);
    d.dispatchKey(3, true);
    EXPECT_EQ(calls, (Lines{"stopper"}));
}

TEST_F(Dispatch, AddingTwiceOnlyLogs) {
    LogCapture logs;
    auto* l = keys("once", 0);
    // The second call must change nothing: the listener fires once and keeps priority 0 instead of
    // moving to 3.
    d.addEventListenerWithFixedPriority(l, 3);
    d.dispatchKey(1, true);
    EXPECT_EQ(calls, (Lines{"once:1"}));
    EXPECT_EQ(l->getFixedPriority(), 0);
    EXPECT_TRUE(logs.contains("already registered"));
}

TEST_F(Dispatch, KeyReleaseGoesToItsOwnHandler) {
    auto* l = EventListenerKeyboard::create();
    l->onKeyReleased = [&](int code, Event*) { calls.push_back("up:" + std::to_string(code)); };
    d.addEventListenerWithFixedPriority(l, 0);
    // Only the release handler is set, so the press must be skipped without calling an empty
    // function, which would throw.
    d.dispatchKey(KeyCode::ESCAPE, true);
    d.dispatchKey(KeyCode::ESCAPE, false);
    EXPECT_EQ(calls, (Lines{"up:6"}));
}

class TouchDispatch : public Dispatch {
  protected:
    // Holds copies of the values and not the Touch pointers, because a touch changes with every
    // move and is dropped once it ends.
    struct Seen {
        EventTouch::Phase phase;
        int id;
        Vec2 location, previous, start;
    };
    std::vector<Seen> seen;

    void SetUp() override {
        Dispatch::SetUp();
        auto* l = EventListenerTouchAllAtOnce::create();
        // Builds one handler per phase. The inner lambda copies this and the phase, so it stays
        // valid after SetUp returns and record is gone.
        auto record = [this](EventTouch::Phase phase) {
            return [this, phase](const std::vector<Touch*>& touches, Event*) {
                for (Touch* t : touches)
                    seen.push_back({phase, t->getId(), t->getLocation(), t->getPreviousLocation(),
                                    t->getStartLocation()});
            };
        };
        l->onTouchesBegan = record(EventTouch::Phase::BEGAN);
        l->onTouchesMoved = record(EventTouch::Phase::MOVED);
        l->onTouchesEnded = record(EventTouch::Phase::ENDED);
        l->onTouchesCancelled = record(EventTouch::Phase::CANCELLED);
        d.addEventListenerWithFixedPriority(l, -100000);
    }
};

TEST_F(TouchDispatch, TouchKeepsStartAndPreviousLocations) {
    d.dispatchTouchesBegan({0}, {{10, 20}});
    d.dispatchTouchesMoved({0}, {{15, 20}});
    // Previous means the last reported position, here (15, 20), and not the point where the touch
    // began.
    d.dispatchTouchesMoved({0}, {{18, 22}});
    d.dispatchTouchesEnded({0}, {{19, 22}});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].phase, EventTouch::Phase::BEGAN);
    EXPECT_EQ(seen[2].previous, Vec2(15, 20));
    EXPECT_EQ(seen[2].location, Vec2(18, 22));
    EXPECT_EQ(seen[3].start, Vec2(10, 20));
    EXPECT_EQ(seen[3].location, Vec2(19, 22));
    EXPECT_TRUE(d.getTouchesDown().empty());
}

TEST_F(TouchDispatch, UnknownIdsAndDuplicatesAreIgnored) {
    LogCapture logs;
    // With no matching start, neither this move nor the end after it may reach the listener. Only
    // the valid start of ids 1 and 2 does, which gives the two entries checked below.
    d.dispatchTouchesMoved({3}, {{1, 1}}); // never began
    d.dispatchTouchesEnded({3}, {{1, 1}});
    d.dispatchTouchesBegan({1, 2}, {{1, 1}, {2, 2}});
    d.dispatchTouchesBegan({1}, {{5, 5}}); // already down
    // One id with no position. The call is refused as a whole, so id 4 does not appear among the
    // touches that are down.
    d.dispatchTouchesBegan({4}, {});       // size mismatch
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, 1);
    EXPECT_EQ(seen[1].id, 2);
    EXPECT_EQ(d.getTouchesDown().size(), 2u);
    EXPECT_TRUE(logs.contains("touch ids"));
}

TEST_F(TouchDispatch, QuickTapBetweenFramesAndReuseOfAnId) {
    d.dispatchTouchesBegan({0}, {{5, 5}});
    d.dispatchTouchesEnded({0}, {{5, 5}});
    // Ending the touch frees id 0, so this is a new touch whose start is (7, 7) and not (5, 5). No
    // frame passes in between: the dispatcher must deliver each call at once instead of merging
    // them.
    d.dispatchTouchesBegan({0}, {{7, 7}});
    d.dispatchTouchesCancelled({0}, {{8, 8}});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].start, Vec2(7, 7)); // a fresh touch, not the old one
    EXPECT_EQ(seen[3].phase, EventTouch::Phase::CANCELLED);
    EXPECT_TRUE(d.getTouchesDown().empty());
}

TEST_F(Dispatch, MouseEventsKeepTopDownCoordinatesAndButtons) {
    auto* l = EventListenerMouse::create();
    // The cast to int keeps the text short, as to_string on a float would give "40.000000".
    l->onMouseMove = [&](EventMouse* e) { calls.push_back("move " + std::to_string(int(e->getCursorY()))); };
    l->onMouseDown = [&](EventMouse* e) { calls.push_back("down " + std::to_string(e->getMouseButton())); };
    l->onMouseUp = [&](EventMouse* e) { calls.push_back("up " + std::to_string(e->getMouseButton())); };
    l->onMouseScroll = [&](EventMouse* e) {
        calls.push_back("scroll " + std::to_string(int(e->getScrollY())));
    };
    d.addEventListenerWithFixedPriority(l, -1);
    // The 40 must come out as 40: mouse positions are passed on as given, without turning y round.
    d.dispatchMouseMove(3, 40);
    d.dispatchMouseDown(3, 40, EventMouse::BUTTON_LEFT);
    d.dispatchMouseUp(3, 40, EventMouse::BUTTON_RIGHT);
    d.dispatchMouseScroll(3, 40, 0, -2);
    EXPECT_EQ(calls, (Lines{"move 40", "down 0", "up 1", "scroll -2"}));
}

TEST_F(Dispatch, ListenersOnlySeeTheirKind) {
    keys("k", 0);
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { calls.push_back("touch"); };
    d.addEventListenerWithFixedPriority(touches, 0);
    // The key and touch listeners share priority 0, so only the kind of event can decide. A mouse
    // press concerns neither of them and must leave no entry.
    d.dispatchMouseDown(0, 0, 0);
    d.dispatchTouchesBegan({9}, {{0, 0}});
    EXPECT_EQ(calls, (Lines{"touch"}));
}

TEST_F(Dispatch, ResetDropsListenersAndTouches) {
    auto* l = keys("k", 0);
    d.dispatchTouchesBegan({1}, {{0, 0}});
    // The pool has not been drained, so it still holds the listener and l can be read after the
    // dispatcher has let it go.
    d.reset();
    EXPECT_FALSE(l->isRegistered());
    EXPECT_TRUE(d.getTouchesDown().empty());
    d.dispatchKey(1, true);
    EXPECT_TRUE(calls.empty());
}

} // namespace
