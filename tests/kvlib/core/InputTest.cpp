/*
 * Checks how the input service turns touches, keys, wheel and mouse events into per-frame state.
 * Events reach it through the view or the dispatcher between frames; Update makes them visible as
 * gestures, key events and scroll, and PostUpdate closes the frame. The tests therefore send
 * events, run a frame and then read the result, with UI events collected by a sink in the fixture.
 */
#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvInput.h"

#include "InputTestView.h"

#include "engine/core/Log.h"

#include "engine/scene/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60;

class InputFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        graphics.Install();
        input.Install();
        // The sink is set on the class and captures this fixture, so TearDown must remove it
        // before the fixture goes away. It stores the event with its numeric type, as in
        // "kvgame:back/1".
        kvInput::SetUIEventSink([this](const std::string& event, kvUIType type) {
            events.push_back(event + "/" + std::to_string(type));
            return true;
        });
    }
    void TearDown() override {
        kvInput::SetUIEventSink(nullptr);
        kvInput::SetLayerSource(nullptr);
    }
    void Frame() {
        input.Update(FRAME);
        input.PostUpdate(FRAME);
    }

    engine::LogCapture logs;
    // Declared ahead of graphics and input because its constructor makes it the director's view,
    // which must be there before they are installed.
    InputTestView view{800, 600};
    kvGraphics graphics;
    kvInput input;
    std::vector<std::string> events;
};

TEST_F(InputFixture, FingerBecomesAGestureThatEndsOneFrameAfterTheLift) {
    view.Down(7, 10, 20);
    Frame();
    ASSERT_EQ(input.GetNbGestures(), 1);
    kvGesture* gesture = input.GetGesture(0);
    EXPECT_EQ(gesture->GetId(), 7);
    EXPECT_TRUE(gesture->IsNew());
    EXPECT_FALSE(gesture->IsEnded());

    view.Move(7, 40, 20);
    Frame();
    EXPECT_FALSE(gesture->IsNew());
    EXPECT_EQ(gesture->GetDistance(), engine::Vec2(30, 0));
    EXPECT_EQ(gesture->GetLargestX(), 30);

    EXPECT_EQ(input.GetNbTouchesDown(), 1);
    view.Up(7, 40, 20);
    Frame();
    // The lifted finger is still listed for this frame, marked as ended, so that users can react
    // to the release, though it no longer counts as a touch down.
    ASSERT_EQ(input.GetNbGestures(), 1);
    EXPECT_EQ(input.GetNbTouchesDown(), 0);
    EXPECT_TRUE(input.GetGesture(0)->IsEnded());
    // The lift came at the place of the last move, so it added no entry to the two already there.
    EXPECT_EQ(input.GetGesture(0)->GetPositions().size(), 2u);

    Frame();
    EXPECT_EQ(input.GetNbGestures(), 0);
    // An index outside the list gives null, below zero as well as past the end.
    EXPECT_EQ(input.GetGesture(0), nullptr);
    EXPECT_EQ(input.GetGesture(-1), nullptr);
}

// Both events arrive before the service has seen the finger, yet the tap must not be lost: it
// appears for one frame as new and ended at once.
TEST_F(InputFixture, TapBetweenTwoFramesEndsInTheNextFrame) {
    view.Down(1, 50, 60);
    view.Up(1, 52, 61);
    Frame();
    ASSERT_EQ(input.GetNbGestures(), 1);
    kvGesture* tap = input.GetGesture(0);
    EXPECT_TRUE(tap->IsNew());
    EXPECT_TRUE(tap->IsEnded());
    // Within the first frame the lift's position takes the place of the first one, leaving a
    // single entry at (52, 61).
    ASSERT_EQ(tap->GetPositions().size(), 1u);
    EXPECT_EQ(tap->GetLastPosition(), engine::Vec2(52, 61));
    Frame();
    EXPECT_EQ(input.GetNbGestures(), 0);
}

TEST_F(InputFixture, TapWhoseIdIsDownAgainStillEnds) {
    view.Down(0, 10, 10);
    view.Up(0, 10, 10);
    view.Down(0, 300, 300); // the same id goes straight down again and stays
    Frame();
    // Both gestures carry id 0. The finger still down comes first and the finished tap second,
    // although the tap happened earlier.
    ASSERT_EQ(input.GetNbGestures(), 2);
    EXPECT_FALSE(input.GetGesture(0)->IsEnded());
    EXPECT_EQ(input.GetGesture(0)->GetLastPosition(), engine::Vec2(300, 300));
    EXPECT_TRUE(input.GetGesture(1)->IsEnded());
    EXPECT_EQ(input.GetGesture(1)->GetLastPosition(), engine::Vec2(10, 10));

    Frame();
    ASSERT_EQ(input.GetNbGestures(), 1);
    EXPECT_FALSE(input.GetGesture(0)->IsEnded());
}

TEST_F(InputFixture, LiftOfAnOlderTouchMakesNoQuickTap) {
    view.Down(2, 10, 10);
    Frame();
    view.Up(2, 10, 10);
    Frame();
    // One gesture, the ended one: the lift of a touch already known from an earlier frame must not
    // also produce a tap.
    EXPECT_EQ(input.GetNbGestures(), 1);
}

TEST_F(InputFixture, GestureTakesTheLayerCurrentWhenItBegan) {
    int layer = 2;
    // The lambda reads the variable by reference, so changing it below changes the current layer
    // without setting a new source.
    kvInput::SetLayerSource([&] { return layer; });
    view.Down(0, 1, 1);
    Frame();
    layer = 5;
    view.Down(1, 2, 2);
    Frame();
    // The first gesture keeps layer 2 although the source has answered 5 since then.
    EXPECT_EQ(input.GetGesture(0)->GetLayer(), 2);
    EXPECT_EQ(input.GetGesture(1)->GetLayer(), 5);

    kvInput::SetLayerSource(nullptr);
    EXPECT_EQ(kvInput::CurrentButtonLayer(), 0);
}

TEST_F(InputFixture, BackKeyIsOneEventInTheFrameAfterThePress) {
    view.handleKey(engine::KeyCode::BACK, true);
    view.handleKey(engine::KeyCode::SPACE, true);
    // The press alone sends nothing; the event goes out during the frame. The second frame shows
    // that it is not repeated, and SPACE yields no event.
    EXPECT_TRUE(events.empty());
    Frame();
    Frame();
    EXPECT_EQ(events, std::vector<std::string>{"kvgame:back/1"});
}

// Keys and wheel notches that came between two frames are there during the next one, in order,
// and gone after it.
TEST_F(InputFixture, KeysAndWheelLastOneFrame) {
    view.handleKey(engine::KeyCode::ENTER, true);
    view.handleKey(engine::KeyCode::letter('t'), true);
    view.handleKey(engine::KeyCode::ENTER, false);
    engine::EventDispatcher::getDefault()->dispatchMouseScroll(10, 10, 0, 1);
    engine::EventDispatcher::getDefault()->dispatchMouseScroll(10, 10, 0, 2);
    // Called without Frame(), so the events can be read before PostUpdate closes the frame.
    input.Update(FRAME);
    std::vector<std::pair<int, bool>> keys;
    for (const kvInput::KeyEvent& key : input.GetKeyEvents())
        keys.emplace_back(key.code, key.pressed);
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{
                        {engine::KeyCode::ENTER, true}, {'T', true}, {engine::KeyCode::ENTER, false}}));
    // Wheel steps between two frames add up: 1 + 2 = 3.
    EXPECT_EQ(input.GetScrollY(), 3);
    input.PostUpdate(FRAME);
    Frame();
    EXPECT_TRUE(input.GetKeyEvents().empty());
    EXPECT_EQ(input.GetScrollY(), 0);
}

TEST_F(InputFixture, MousePositionIsMeasuredFromTheBottom) {
    view.handleMouseMove(30, 100);
    // The window is 600 high and the view counts from the top: 600 - 100 = 500.
    EXPECT_EQ(input.GetMousePosition(), engine::Vec2(30, 500));
}

TEST_F(InputFixture, UninstallStopsListening) {
    // SetUp has installed the service, so this removes live listeners, and the touch and key below
    // must leave no trace.
    input.Uninstall();
    view.Down(0, 1, 1);
    view.Up(0, 1, 1);
    view.handleKey(engine::KeyCode::BACK, true);
    Frame();
    EXPECT_EQ(input.GetNbGestures(), 0);
    EXPECT_TRUE(events.empty());
}

} // namespace
