#include "platform/web/input/WebInput.h"

#include "../PlatformTestSupport.h"

#include "engine/scene/Event.h"
#include "platform/headless/HeadlessView.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Phase = WebPointers::Phase;

TEST(WebKeyCode, TheDesktopsKeysByTheirDomNames) {
    using engine::KeyCode;
    struct Case {
        const char* key;
        int code;
    };
    const Case cases[] = {
        {"Escape", KeyCode::BACK},
        {"Backspace", KeyCode::BACK},
        {"BrowserBack", KeyCode::BACK},
        {"Tab", KeyCode::TAB},
        {"Enter", KeyCode::ENTER},
        {" ", KeyCode::SPACE},
        {"ArrowLeft", KeyCode::LEFT},
        {"ArrowRight", KeyCode::RIGHT},
        {"ArrowUp", KeyCode::UP},
        {"ArrowDown", KeyCode::DOWN},
        {"a", 'A'},
        {"Z", 'Z'},
        {"0", '0'},
        {"9", '9'},
        {"F1", KeyCode::F1},
        {"F12", KeyCode::function(12)},
        {"F13", KeyCode::NONE},
        {"F0", KeyCode::NONE},
        {"F01", KeyCode::NONE},
        {"Fx", KeyCode::NONE},
        {"F", 'F'},
        {"Shift", KeyCode::NONE},
        {"é", KeyCode::NONE},
        {"", KeyCode::NONE},
        {"-", KeyCode::NONE},
        {"Dead", KeyCode::NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webKeyCode(c.key), c.code) << '"' << c.key << '"';
}

class WebPointersTest : public ::testing::Test {
  protected:
    HeadlessView view{"test", {100, 200}};
    WebPointers pointers{view};
    test::InputRecorder input;
};

// The mouse's left button is finger 0 in GL coordinates (y up), and every mouse event is also a
// mouse event (y from the top); the page's points are taken as they come.
TEST_F(WebPointersTest, LeftButtonIsTouchZeroPlusMouseEvents) {
    pointers.handle(Phase::MOVE, 1, true, 0, 5, 5); // hovering: no touch
    pointers.handle(Phase::DOWN, 1, true, 0, 10.5f, 20.5f);
    pointers.handle(Phase::MOVE, 1, true, 0, 30, 40);
    pointers.handle(Phase::UP, 1, true, 0, 31, 41);
    pointers.handle(Phase::DOWN, 1, true, 2, 50, 60); // right button: mouse only

    ASSERT_EQ(input.touches.size(), 3u);
    const char phases[] = {'b', 'm', 'e'};
    const engine::Vec2 at[] = {{10.5f, 179.5f}, {30, 160}, {31, 159}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(input.touches[i].phase, phases[i]) << i;
        EXPECT_EQ(input.touches[i].id, WebPointers::MOUSE_TOUCH_ID) << i;
        EXPECT_EQ(input.touches[i].at, at[i]) << i;
    }
    ASSERT_EQ(input.mouse.size(), 5u);
    EXPECT_EQ(input.mouse[1].phase, 'd');
    EXPECT_EQ(input.mouse[1].id, engine::EventMouse::BUTTON_LEFT);
    EXPECT_EQ(input.mouse[1].at, engine::Vec2(10.5f, 20.5f));
    EXPECT_EQ(input.mouse[4].id, engine::EventMouse::BUTTON_RIGHT);
    EXPECT_TRUE(view.getAllTouches().empty());
}

// Touch pointers carry large browser ids; they become small touch ids from 1, reused when freed.
TEST_F(WebPointersTest, TouchPointersAreTouchesFromOne) {
    pointers.handle(Phase::DOWN, 901, false, 0, 50, 50);
    pointers.handle(Phase::DOWN, 902, false, 0, 10, 180);
    pointers.handle(Phase::DOWN, 901, false, 0, 50, 50); // a repeated down changes nothing
    pointers.handle(Phase::MOVE, 901, false, 0, 60, 50);
    pointers.handle(Phase::UP, 901, false, 0, 60, 50);
    pointers.handle(Phase::MOVE, 777, false, 0, 1, 1); // never went down
    pointers.handle(Phase::UP, 777, false, 0, 1, 1);
    pointers.handle(Phase::DOWN, 903, false, 0, 0, 0);
    pointers.handle(Phase::CANCEL, 902, false, 0, 10, 180);

    ASSERT_EQ(input.touches.size(), 6u);
    EXPECT_EQ(input.touches[0].id, 1);
    EXPECT_EQ(input.touches[0].at, engine::Vec2(50, 150));
    EXPECT_EQ(input.touches[1].id, 2);
    EXPECT_EQ(input.touches[2].phase, 'm');
    EXPECT_EQ(input.touches[2].id, 1);
    EXPECT_EQ(input.touches[3].phase, 'e');
    EXPECT_EQ(input.touches[4].id, 1) << "a freed id is taken again";
    EXPECT_EQ(input.touches[5].phase, 'c');
    EXPECT_EQ(input.touches[5].id, 2);
    EXPECT_TRUE(input.mouse.empty());
}

// Hiding the page cancels every finger down; the next down starts afresh.
TEST_F(WebPointersTest, CancelAllEndsEveryFingerDown) {
    pointers.handle(Phase::DOWN, 1, true, 0, 10, 10);
    pointers.handle(Phase::DOWN, 900, false, 0, 20, 20);
    pointers.cancelAll();
    EXPECT_TRUE(view.getAllTouches().empty());
    pointers.handle(Phase::UP, 1, true, 0, 10, 10);      // the release after the cancel is ignored
    pointers.handle(Phase::MOVE, 900, false, 0, 30, 30); // and so are moves of the cancelled finger
    pointers.handle(Phase::DOWN, 1, true, 0, 10, 10);

    std::vector<char> phases;
    for (const test::RecordedTouch& t : input.touches)
        phases.push_back(t.phase);
    EXPECT_EQ(phases, (std::vector<char>{'b', 'b', 'c', 'c', 'b'}));
    EXPECT_EQ(view.getAllTouches().size(), 1u);
}

} // namespace
} // namespace platform
