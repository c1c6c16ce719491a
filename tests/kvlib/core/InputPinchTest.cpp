/*
 * Drives the pinch detector with simulated touches and checks its states, centre and distance.
 * Touches go from the view into the input service, whose gestures the pinch then reads, so the
 * tests move fingers first and run a frame afterwards.
 */
#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvInput.h"
#include "kvlib/core/kvPinch.h"

#include "InputTestView.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

constexpr float FRAME = 1.0f / 60;

class InputPinch : public ::testing::Test {
  protected:
    void SetUp() override {
        graphics.Install();
        input.Install();
    }
    void TearDown() override { kvInput::SetLayerSource(nullptr); }
    // The pinch updates between the two input calls, when this frame's gestures are ready and the
    // frame has not yet been closed.
    void Frame() {
        input.Update(FRAME);
        pinch.Update();
        input.PostUpdate(FRAME);
    }

    engine::LogCapture logs;
    InputTestView view{1000, 500};
    kvGraphics graphics;
    kvInput input;
    kvPinch pinch{0};
};

TEST_F(InputPinch, TwoFingersStartPinchAndAThirdEndsIt) {
    view.Down(0, 100, 100);
    view.Down(1, 300, 100);
    Frame();
    EXPECT_EQ(pinch.GetState(), kvPinch::STARTED);
    EXPECT_EQ(pinch.GetStartCenter(), engine::Vec2(200, 100));
    EXPECT_FLOAT_EQ(pinch.GetStartDistance(), 200);

    view.Move(1, 500, 100);
    Frame();
    EXPECT_EQ(pinch.GetState(), kvPinch::PINCHING);
    EXPECT_EQ(pinch.GetCenter(), engine::Vec2(300, 100));
    EXPECT_FLOAT_EQ(pinch.GetDistance(), 400);
    // The start distance stays at 200 while the current one grows to 400, so the two can be
    // compared as a zoom.
    EXPECT_FLOAT_EQ(pinch.GetStartDistance(), 200);

    view.Down(2, 700, 300);
    Frame();
    EXPECT_EQ(pinch.GetState(), kvPinch::ENDED);
    // ENDED lasts for one frame, then the detector is idle although three fingers are still down.
    Frame();
    EXPECT_EQ(pinch.GetState(), kvPinch::IDLE);
}

TEST_F(InputPinch, MidpointOutsideTheAreaStartsNothing) {
    pinch.SetArea({0.5f, 0, 0.5f, 1}); // right half of the screen
    view.Down(0, 100, 100);
    view.Down(1, 300, 100);
    Frame();
    EXPECT_EQ(pinch.GetState(), kvPinch::IDLE);

    // The midpoint moves from x 200 to 800, past the area's edge at 500. The same two fingers can
    // then start a pinch without being lifted.
    view.Move(0, 700, 100);
    view.Move(1, 900, 100);
    Frame();
    EXPECT_EQ(pinch.GetState(), kvPinch::STARTED);
}

TEST_F(InputPinch, OnlyWorksOnItsButtonLayer) {
    // The pinch was built for layer 0. The source is set before the touches, since a gesture takes
    // its layer when it begins.
    kvInput::SetLayerSource([] { return 1; });
    view.Down(0, 100, 100);
    view.Down(1, 300, 100);
    Frame();
    EXPECT_EQ(pinch.GetState(), kvPinch::IDLE);
}

} // namespace
