/*
 * Feeds hand-built SDL events to an SdlEventMapper and checks what comes out on its other side.
 * Touches, mouse events, keys and scrolls are read from an InputRecorder, life-cycle and size
 * calls from a recording application, and the frame size from a headless view, so no window is
 * needed. The mapper remembers things between events, such as a held left button, the fingers that
 * are down and whether it is in the background, so the order of the calls inside a test matters.
 * The fixture is built anew for each test, which starts that memory clean.
 */
#include "platform/sdl/SdlEventMapper.h"

#include "PlatformTestSupport.h"

#include "engine/app/Application.h"
#include "engine/scene/Event.h"
#include "platform/headless/HeadlessView.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Writes life-cycle and size calls into one list of strings, so a single comparison checks what
// was called, how often and in which order. The launch call leaves no entry.
class RecordingApp : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationScreenSizeChanged(int w, int h) override {
        calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    std::vector<std::string> calls;
};

// The event starts zeroed and carries just the fields given. A which of 0 stands for an ordinary
// mouse; a test passes SDL_TOUCH_MOUSEID to mark the event as SDL's copy of a finger.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// The button state of the motion event stays 0 even during a drag, so the mapper has to know from
// the earlier button event that the left button is held.
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// No modifier is set here; a test that needs Shift fills in keysym.mod itself. A repeat other than
// 0 is how SDL marks auto-repeat of a held key.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// data1 and data2 are the new width and height in a size change. The other window events in these
// tests leave them at 0.
SDL_Event window(Uint8 event, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y running down from the
// top, not as pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SdlEventMapperTest : public ::testing::Test {
  protected:
    // The view and the application come before the mapper because members are built in this order
    // and the mapper is handed both. The 100 by 200 frame is the basis of the coordinates expected
    // below.
    HeadlessView view{"test", {100, 200}};
    RecordingApp app;
    SdlEventMapper mapper{view, &app};
    test::InputRecorder input;
};

// The left button is finger 0 in GL coordinates (y up) and also a mouse button (y from the top);
// points are pixel centres.
TEST_F(SdlEventMapperTest, LeftButtonIsTouchZeroPlusMouseEvents) {
    EXPECT_TRUE(mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)));
    EXPECT_TRUE(mapper.handle(mouseMotion(30, 40)));
    EXPECT_TRUE(mapper.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41)));
    EXPECT_TRUE(mapper.handle(mouseMotion(50, 60)));

    // Four events give three touches but four mouse events: the last motion comes after the
    // release, when no finger is down any more.
    ASSERT_EQ(input.touches.size(), 3u);
    const char phases[] = {'b', 'm', 'e'};
    // The pixel centre adds 0.5 and y is turned over in the frame height of 200: (10, 20) gives x
    // = 10.5 and y = 200 - 20.5 = 179.5.
    const engine::Vec2 at[] = {{10.5f, 179.5f}, {30.5f, 159.5f}, {31.5f, 158.5f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(input.touches[i].phase, phases[i]);
        EXPECT_EQ(input.touches[i].id, SdlEventMapper::MOUSE_TOUCH_ID);
        EXPECT_EQ(input.touches[i].at, at[i]) << i;
    }
    ASSERT_EQ(input.mouse.size(), 4u);
    EXPECT_EQ(input.mouse[0].phase, 'd');
    EXPECT_EQ(input.mouse[0].id, engine::EventMouse::BUTTON_LEFT);
    // The mouse event for the same press keeps y from the top, so it has 20.5 where the touch has
    // 179.5.
    EXPECT_EQ(input.mouse[0].at, engine::Vec2(10.5f, 20.5f));
    EXPECT_EQ(input.mouse[1].phase, 'm');
    EXPECT_EQ(input.mouse[2].phase, 'u');
    EXPECT_EQ(input.mouse[3].at, engine::Vec2(50.5f, 60.5f));
    EXPECT_TRUE(view.getAllTouches().empty());
}

TEST_F(SdlEventMapperTest, OtherButtonsAreMouseOnly) {
    mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));
    // Moving with the right button held is still no touch; only the left button starts one.
    mapper.handle(mouseMotion(6, 6));
    mapper.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 6, 6));
    EXPECT_TRUE(input.touches.empty());
    ASSERT_EQ(input.mouse.size(), 3u);
    EXPECT_EQ(input.mouse[0].id, engine::EventMouse::BUTTON_RIGHT);
}

// A touch screen sends finger events and copies of them as mouse events; only the fingers count.
TEST_F(SdlEventMapperTest, FingersAreTouchesFromOneAndMouseCopiesAreIgnored) {
    // In the 100 by 200 frame this is x = 0.5 * 100 = 50 and y = 200 - 0.25 * 200 = 150. Unlike
    // mouse points, finger points get no half pixel added.
    mapper.handle(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, SDL_TOUCH_MOUSEID));
    mapper.handle(finger(SDL_FINGERDOWN, 78, 0.1f, 0.9f));
    mapper.handle(finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f));
    mapper.handle(finger(SDL_FINGERUP, 77, 0.6f, 0.25f));
    // Finger 77 has gone up and released id 1 while 78 still holds 2, so this new finger gets 1
    // and not 3.
    mapper.handle(finger(SDL_FINGERDOWN, 79, 0, 0));
    mapper.handle(finger(SDL_FINGERMOTION, 12345, 0, 0)); // never went down

    // Seven events leave five touches: the mouse copy and the motion of the unknown finger add
    // none.
    ASSERT_EQ(input.touches.size(), 5u);
    EXPECT_EQ(input.touches[0].id, 1);
    EXPECT_EQ(input.touches[0].at, engine::Vec2(50, 150));
    EXPECT_EQ(input.touches[1].id, 2);
    EXPECT_EQ(input.touches[2].phase, 'm');
    EXPECT_EQ(input.touches[2].id, 1);
    EXPECT_EQ(input.touches[3].phase, 'e');
    EXPECT_EQ(input.touches[4].id, 1) << "a freed id is taken again";
    EXPECT_TRUE(input.mouse.empty());
}

TEST_F(SdlEventMapperTest, HighDensityScreensScaleWindowCoordinates) {
    view.setFrameSize(200, 400);
    // Mouse events stay in window units while the frame is in pixels, here two for each unit. The
    // half is added before scaling: x = 10.5 * 2 = 21 and y = 400 - 20.5 * 2 = 359. Added
    // afterwards it would give 20.5 and 359.5.
    mapper.setPixelRatio(2, 2);
    mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    ASSERT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.touches[0].at, engine::Vec2(21, 359));
}

TEST_F(SdlEventMapperTest, KeysMapToTheEngineCodes) {
    struct Case {
        SDL_Keycode sym;
        int code;
    };
    // Letters and digits use their character as the code, capital for letters, and a keypad digit
    // gives the same code as the one in the top row. F11 arrives as a plain key here because no
    // full-screen toggle has been set.
    const Case cases[] = {{SDLK_ESCAPE, engine::KeyCode::BACK},
                          {SDLK_BACKSPACE, engine::KeyCode::BACK},
                          {SDLK_RETURN, engine::KeyCode::ENTER},
                          {SDLK_LEFT, engine::KeyCode::LEFT},
                          {SDLK_t, 'T'},
                          {SDLK_4, '4'},
                          {SDLK_KP_2, '2'},
                          {SDLK_F1, engine::KeyCode::F1},
                          {SDLK_F11, engine::KeyCode::function(11)}};
    for (const Case& c : cases) {
        input.keys.clear();
        mapper.handle(key(SDL_KEYDOWN, c.sym));
        mapper.handle(key(SDL_KEYDOWN, c.sym, 1)); // auto-repeat: one press stays one press
        mapper.handle(key(SDL_KEYUP, c.sym));
        // The recorder notes a press as the code and a release as the negative code, so the two
        // entries show that the repeat in between was dropped.
        EXPECT_EQ(input.keys, (std::vector<int>{c.code, -c.code})) << c.sym;
    }
    input.keys.clear();
    mapper.handle(key(SDL_KEYDOWN, SDLK_PAGEUP)); // no engine code: nothing reaches the view
    EXPECT_TRUE(input.keys.empty());
}

TEST_F(SdlEventMapperTest, ShiftTabIsAKeyOfItsOwn) {
    SDL_Event down = key(SDL_KEYDOWN, SDLK_TAB);
    // Only the modifier tells the two presses apart; the key symbol is SDLK_TAB both times.
    down.key.keysym.mod = KMOD_LSHIFT;
    mapper.handle(down);
    mapper.handle(key(SDL_KEYDOWN, SDLK_TAB));
    EXPECT_EQ(input.keys, (std::vector<int>{engine::KeyCode::BACK_TAB, engine::KeyCode::TAB}));
}

// With a window to make full screen, F11 does that and never reaches the game.
TEST_F(SdlEventMapperTest, F11TogglesFullScreenOncePerPress) {
    int toggles = 0;
    mapper.setFullscreenToggle([&toggles] { ++toggles; });
    mapper.handle(key(SDL_KEYDOWN, SDLK_F11));
    // Neither the repeat nor the release counts, so two real presses make two toggles.
    mapper.handle(key(SDL_KEYDOWN, SDLK_F11, 1));
    mapper.handle(key(SDL_KEYUP, SDLK_F11));
    mapper.handle(key(SDL_KEYDOWN, SDLK_F11));
    EXPECT_EQ(toggles, 2);
    // An empty list also shows that the release was held back; passed on alone, it would appear as
    // a negative code.
    EXPECT_TRUE(input.keys.empty());
}

TEST_F(SdlEventMapperTest, WheelIsPositiveAwayFromThePlayerEvenWhenFlipped) {
    for (Uint32 direction : {Uint32(SDL_MOUSEWHEEL_NORMAL), Uint32(SDL_MOUSEWHEEL_FLIPPED)}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // SDL reverses the sign when the direction is flipped, so -1 with FLIPPED is the same
        // movement as 1 with NORMAL, and both must come out as 1.
        e.wheel.y = direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        e.wheel.direction = direction;
        mapper.handle(e);
    }
    EXPECT_EQ(input.scrolls, (std::vector<float>{1, 1}));
}

TEST_F(SdlEventMapperTest, MinimiseAndRestoreAreBackgroundAndForegroundOnce) {
    mapper.handle(window(SDL_WINDOWEVENT_RESTORED)); // not in the background: nothing to resume
    mapper.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    // Hidden after minimised is still one trip to the background, and exposed after restored is
    // still one return, so each callback runs once.
    mapper.handle(window(SDL_WINDOWEVENT_HIDDEN));
    EXPECT_TRUE(mapper.isInBackground());
    mapper.handle(window(SDL_WINDOWEVENT_RESTORED));
    mapper.handle(window(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_FALSE(mapper.isInBackground());
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(SdlEventMapperTest, ResizeTellsTheApplicationOnceItChanged) {
    mapper.handle(window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 500));
    // A repeat of the current size is dropped, while 0 by 0 counts as a real change and is passed
    // on.
    mapper.handle(window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 500));
    mapper.handle(window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"size 300x500", "size 0x0"}));
    // The recording application does not touch the view, so this size must have been set by the
    // mapper itself.
    EXPECT_EQ(view.getFrameSize(), engine::Size(0, 0));
}

TEST_F(SdlEventMapperTest, ResizeWithoutApplicationSetsTheFrame) {
    // A null application is allowed: the mapper then has nobody to tell, but still keeps the frame
    // size up to date.
    SdlEventMapper alone(view, nullptr);
    alone.handle(window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480));
    EXPECT_EQ(view.getFrameSize(), engine::Size(640, 480));
}

// Leaving the window with the button held must not leave a finger down for ever.
TEST_F(SdlEventMapperTest, LosingFocusOrMinimisingCancelsTheTouch) {
    for (Uint8 event : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
        // Both rounds share one mapper and recorder. Clearing the list lets each round expect
        // exactly a begin and a cancel.
        input.touches.clear();
        mapper.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
        mapper.handle(window(event));
        ASSERT_EQ(input.touches.size(), 2u);
        EXPECT_EQ(input.touches[1].phase, 'c');
        EXPECT_TRUE(view.getAllTouches().empty());
        EXPECT_FALSE(mapper.isMouseTouchDown());
        // After the minimise round this brings the mapper back to the foreground before the late
        // release arrives.
        mapper.handle(window(SDL_WINDOWEVENT_RESTORED));
        // The release after coming back is not a second end.
        mapper.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1));
        EXPECT_EQ(input.touches.size(), 2u);
    }
}

// The result of handle tells the loop whether to go on: false for quit and close, true for a
// window event that merely moves the window.
TEST_F(SdlEventMapperTest, QuitAndCloseStopTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(mapper.handle(quit));
    EXPECT_FALSE(mapper.handle(window(SDL_WINDOWEVENT_CLOSE)));
    EXPECT_TRUE(mapper.handle(window(SDL_WINDOWEVENT_MOVED)));
}

} // namespace
} // namespace platform
