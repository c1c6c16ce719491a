/*
 * Runs short scripts through ScriptRunner against a fake host and checks what comes out the other
 * end: touches, keys and scrolls, files written, frames run and the result code. The host presents
 * a canvas quad into a headless view on each frame, and the runner aims its touches by the
 * placement of that quad. The fixture notes the host's frame count at each touch, which lets a
 * test say between which two frames the touch fell. A script normally begins with "frames 1",
 * because aiming and canvas shots need a presented frame.
 */
#include "platform/script/ScriptRunner.h"

#include "PlatformTestSupport.h"

#include "engine/render/Image.h"
#include "engine/scene/Event.h"
#include "engine/scene/Node.h"
#include "platform/headless/HeadlessView.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace platform {
namespace {

using test::patternTexture;
using test::wholeTextureQuad;

// Presents a canvas quad every frame, at a placement the test chooses.
class FakeHost : public ScriptHost {
  public:
    FakeHost() : canvas(patternTexture(128, 192)) {}

    engine::GLView& view() override { return *headless; }
    // Counts and presents the frame before deciding whether the program ends, so with endAfter at
    // 5 the fifth frame is still run and shown and then reports false.
    bool runFrame() override {
        ++frames;
        engine::RenderQueue q;
        // Goes in before the canvas, so the frame holds two quads; the cases that set it expect
        // the runner to find no canvas.
        if (extraQuad) q.addQuad(wholeTextureQuad(canvas.get(), 0, 0, 1, 1));
        q.addQuad(wholeTextureQuad(canvas.get(), left, bottom, scale, scale));
        headless->present(q, {0, 0, 0, 255});
        return endAfter < 0 || frames < endAfter;
    }
    // Null until the first present, which is what the "nothing on screen yet" cases depend on.
    const engine::RenderQueue* lastFrame() override {
        return headless->getPresentedFrames() ? &headless->getLastFrame() : nullptr;
    }
    bool captureScreen(engine::Surface& out) override {
        out = headless->screenshot();
        return true;
    }
    engine::Node* sceneRoot() override { return scene.get(); }
    engine::Node* canvasRoot() override { return canvasNode; }

    std::unique_ptr<HeadlessView> headless = std::make_unique<HeadlessView>("test", engine::Size(400, 800));
    engine::RefPtr<engine::Texture2D> canvas;
    // Centres the canvas in the 400 by 800 view: 128*3 = 384 leaves 8 on each side, and 192*3 =
    // 576 leaves 112 below and above.
    float left = 8, bottom = 112, scale = 3;
    bool extraQuad = false;
    int frames = 0;
    // Number of frames after which runFrame reports the end; a negative value means the program
    // never ends by itself.
    int endAfter = -1;
    engine::RefPtr<engine::Node> scene;
    engine::Node* canvasNode = nullptr;
};

class ScriptRunnerTest : public ::testing::Test {
  protected:
    // Each call makes a new runner, but the host and the recorder stay, so frames and touches from
    // an earlier call in the same test add up unless the test resets them.
    ScriptResult run(const std::string& source, int fromLine = 0) {
        ScriptRunner runner(host);
        return runner.run(parseScript(source), fromLine);
    }
    // Touches seen, each with the number of frames run before it.
    struct Seen {
        char phase;
        engine::Vec2 at;
        int frame;
    };
    // Pairs the recorder's touches with touchFrames by index. Both lists must grow together: a
    // test that clears only one of them cannot use this afterwards.
    std::vector<Seen> seen() {
        std::vector<Seen> out;
        for (size_t i = 0; i < input.touches.size(); ++i)
            out.push_back({input.touches[i].phase, input.touches[i].at, touchFrames[i]});
        return out;
    }

    void SetUp() override {
        // Note the frame count at every touch.
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        auto note = [this](const std::vector<engine::Touch*>&, engine::Event*) {
            touchFrames.push_back(host.frames);
        };
        // One callback serves all three phases, so each began, moved or ended event adds one
        // entry. Cancelled touches add none.
        listener->onTouchesBegan = listener->onTouchesMoved = listener->onTouchesEnded = note;
        engine::EventDispatcher::getDefault()->addEventListenerWithFixedPriority(listener, 2);
    }

    FakeHost host;
    test::InputRecorder input;
    std::vector<int> touchFrames;
    test::TempDir dir;
};

TEST_F(ScriptRunnerTest, TapIsDownAndUpAtTheCanvasPixelCentreBetweenFrames) {
    ScriptResult r = run("frames 1\ntap 10 20\nframes 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    auto s = seen();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].phase, 'b');
    EXPECT_EQ(s[1].phase, 'e');
    // Pixel 10 has its centre at 10.5, times scale 3 is 31.5 from the canvas's left edge; pixel 20
    // gives 20.5*3 = 61.5 from the bottom.
    EXPECT_EQ(s[0].at, engine::Vec2(8 + 31.5f, 112 + 61.5f));
    EXPECT_EQ(s[1].at, s[0].at);
    EXPECT_EQ(s[0].frame, 1);
    EXPECT_EQ(s[1].frame, 1) << "both before the second frame";
    EXPECT_EQ(r.framesRun, 2);
}

// Aiming follows the canvas when the window changes between frames.
TEST_F(ScriptRunnerTest, AimsThroughTheCurrentCanvasPlacement) {
    struct Case {
        float left, bottom, scale;
        engine::Vec2 expected;
    };
    // Pixel 0 sits half a scaled pixel inside the corner: 8 + 0.5*3 = 9.5, and 40 + 0.5*5 = 42.5.
    const Case cases[] = {{0, 0, 1, {0.5f, 0.5f}}, {8, 112, 3, {9.5f, 113.5f}}, {40, 0, 5, {42.5f, 2.5f}}};
    for (const Case& c : cases) {
        // Without this touches[0] would still be the tap of the first case.
        input.touches.clear();
        host.left = c.left, host.bottom = c.bottom, host.scale = c.scale;
        ScriptResult r = run("frames 1\ntap 0 0");
        ASSERT_EQ(r.exitCode, 0) << r.message;
        ASSERT_FALSE(input.touches.empty());
        EXPECT_EQ(input.touches[0].at, c.expected) << c.scale;
    }
}

TEST_F(ScriptRunnerTest, FramesAndWaitsRunWholeFrames) {
    ScriptResult r = run("frames 3\nwait 0.5\nwait 0\nframes 0\nwait 0.001");
    EXPECT_EQ(r.exitCode, 0);
    // Half a second is 30 frames at 60 a second. "wait 0" and "frames 0" run nothing, while "wait
    // 0.001" rounds up to one whole frame.
    EXPECT_EQ(host.frames, 3 + 30 + 1);
    EXPECT_EQ(r.framesRun, host.frames);
}

TEST_F(ScriptRunnerTest, DownMoveUpFollowTheFinger) {
    ScriptResult r = run("frames 1\ndown 0 0\nframes 2\nmove 10 0\nframes 1\nup\nframes 1");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    auto s = seen();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].phase, 'b');
    EXPECT_EQ(s[0].frame, 1);
    EXPECT_EQ(s[1].phase, 'm');
    EXPECT_EQ(s[1].at, engine::Vec2(8 + 31.5f, 113.5f));
    // One frame before the down and two after it, so the move falls after frame 3.
    EXPECT_EQ(s[1].frame, 3);
    EXPECT_EQ(s[2].phase, 'e');
    EXPECT_EQ(s[2].at, s[1].at) << "up lifts the finger where it is";
    EXPECT_EQ(s[2].frame, 4);
}

// drag: down, a frame, then one step and one frame at a time, the last step on the end point, then up.
TEST_F(ScriptRunnerTest, DragStepsOncePerFrameAndEndsOnTheTarget) {
    host.left = 0, host.bottom = 0, host.scale = 1;
    ScriptResult r = run("frames 1\ndrag 0 0 30 0 0.05"); // 3 frames of motion
    ASSERT_EQ(r.exitCode, 0) << r.message;
    auto s = seen();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].phase, 'b');
    EXPECT_EQ(s[0].frame, 1);
    // The 30 pixels are split over 3 frames, 10 to a step, from the start at 0.5. The start itself
    // is sent only as the down, not as a move.
    const float xs[] = {10.5f, 20.5f, 30.5f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[1 + i].phase, 'm');
        EXPECT_FLOAT_EQ(s[1 + i].at.x, xs[i]);
        EXPECT_EQ(s[1 + i].frame, 2 + i) << "one step after each frame";
    }
    EXPECT_EQ(s[4].phase, 'e');
    EXPECT_FLOAT_EQ(s[4].at.x, 30.5f);
    EXPECT_EQ(s[4].frame, 5) << "the end point is on screen for a frame before the finger lifts";
    EXPECT_EQ(host.frames, 5);
}

TEST_F(ScriptRunnerTest, KeyBackPressesAndReleasesTheBackKey) {
    ScriptResult r = run("key back");
    ASSERT_EQ(r.exitCode, 0);
    // The recorder notes a release as the negated key code, so a press and its release read as a
    // pair.
    EXPECT_EQ(input.keys, (std::vector<int>{engine::KeyCode::BACK, -engine::KeyCode::BACK}));
}

// "key" is a press and a release before the next frame; "keydown" and "keyup" hold a key across
// frames; "wheel" turns the wheel over the frame.
TEST_F(ScriptRunnerTest, KeysAndWheelReachTheViewBetweenFrames) {
    ScriptResult r = run("key t\nkeydown enter\nframes 2\nkeyup enter\nkey shift+tab\nwheel -2");
    ASSERT_EQ(r.exitCode, 0) << r.message;
    // A letter arrives as its upper-case code, and "shift+tab" as one key of its own rather than
    // two.
    EXPECT_EQ(input.keys, (std::vector<int>{'T', -'T', engine::KeyCode::ENTER, -engine::KeyCode::ENTER,
                                            engine::KeyCode::BACK_TAB, -engine::KeyCode::BACK_TAB}));
    // Two notches come as a single scroll that keeps its sign, not as two scrolls of one.
    EXPECT_EQ(input.scrolls, std::vector<float>{-2});
    EXPECT_EQ(host.frames, 2);
}

TEST_F(ScriptRunnerTest, DevKeyPressesAndReleasesItsKeyBetweenFrames) {
    ScriptResult r = run("dev F3\ndev left");
    EXPECT_EQ(r.exitCode, 0) << r.message;
    EXPECT_EQ(input.keys, (std::vector<int>{engine::KeyCode::function(3), -engine::KeyCode::function(3),
                                            engine::KeyCode::LEFT, -engine::KeyCode::LEFT}));
}

TEST_F(ScriptRunnerTest, BadLinesAtRunTimeStopWithTheirLineNumber) {
    struct Case {
        const char* script;
        int line;
        const char* reason;
        bool extraQuad;
    };
    // These lines all parse; they fail only because of the state they meet when run, either the
    // finger or the last frame. The line number expected is that of the failing command, not of
    // the "down" that led to it.
    const Case cases[] = {
        {"frames 1\nmove 1 1", 2, "no finger is down", false},
        {"frames 1\nup", 2, "no finger is down", false},
        {"frames 1\ndown 1 1\ndown 2 2", 3, "already down", false},
        {"frames 1\ndown 1 1\ntap 2 2", 3, "already down", false},
        {"frames 1\ndown 1 1\ndrag 2 2 3 3 1", 3, "already down", false},
        {"tap 1 1", 1, "nothing on screen yet", false},
        {"shot x.png", 1, "nothing on screen yet", false},
        {"frames 1\ntap 1 1", 2, "no canvas", true},
        {"frames 1\nshot x.png", 2, "no canvas", true},
    };
    for (const Case& c : cases) {
        host.extraQuad = c.extraQuad;
        host.frames = 0;
        // The view of the previous case has presented frames, and with it the "nothing on screen
        // yet" cases would find a canvas.
        host.headless =
            std::make_unique<HeadlessView>("test", engine::Size(400, 800)); // nothing presented yet
        // Some cases stop with the finger still down; cancelling touch 0 keeps it from reaching
        // the next case.
        engine::EventDispatcher::getDefault()->dispatchTouchesCancelled({0}, {{}});
        ScriptResult r = run(c.script);
        // Status 2 stands for a fault in the script, whether found in parsing or while running; a
        // file that cannot be written gives 1.
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.message.find("script line " + std::to_string(c.line)), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    }
}

TEST_F(ScriptRunnerTest, ParseErrorsRunNothing) {
    ScriptResult r = run("frames 5\nfrobnicate\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.message.find("line 2"), std::string::npos);
    // The parser keeps the good "frames 5" before the bad line, so the runner has to look at the
    // error before it runs any command.
    EXPECT_EQ(host.frames, 0);
}

TEST_F(ScriptRunnerTest, StopsWhenTheProgramEnds) {
    host.endAfter = 5;
    ScriptResult r = run("frames 10\ntap 1 1\nframes 10");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.programEnded);
    EXPECT_EQ(r.framesRun, 5);
    EXPECT_TRUE(input.touches.empty());
    // A restarted program takes up the command that was running.
    EXPECT_EQ(r.nextLine, 1);
}

TEST_F(ScriptRunnerTest, AResumedScriptSkipsTheLinesBefore) {
    host.endAfter = 5;
    ScriptResult r = run("frames 10\n# a comment\nframes 2\nframes 10\nframes 3", 3);
    EXPECT_EQ(r.framesRun, 5);
    EXPECT_TRUE(r.programEnded);
    EXPECT_EQ(r.nextLine, 4);
}

TEST_F(ScriptRunnerTest, ShotWritesTheCanvasAndScreenTheWholeFrame) {
    std::string shot = dir.file("sub/dir/canvas.png"), screen = dir.file("screen.png");
    ScriptResult r = run("frames 1\nshot " + shot + "\nscreen " + screen);
    ASSERT_EQ(r.exitCode, 0) << r.message;
    engine::Image canvas, frame;
    ASSERT_TRUE(canvas.initWithFile(shot));
    // The shot has the canvas's own 128 by 192 texels, although it is drawn at three times that
    // size on screen.
    EXPECT_TRUE(canvas.getSurface() == host.canvas->getTexels());
    ASSERT_TRUE(frame.initWithFile(screen));
    EXPECT_EQ(frame.getWidth(), 400);
    EXPECT_EQ(frame.getHeight(), 800);
    EXPECT_TRUE(frame.getSurface() == host.headless->screenshot());
}

TEST_F(ScriptRunnerTest, UnwritableCaptureFailsWithStatusOne) {
    for (const char* cmd : {"shot", "screen", "scene"}) {
        // The "scene" command needs a tree to write; with one in place the path is all that can
        // fail.
        host.scene = engine::Node::create();
        ScriptResult r = run(std::string("frames 1\n") + cmd + " /proc/no/such/place.out");
        EXPECT_EQ(r.exitCode, 1) << cmd;
        EXPECT_NE(r.message.find("cannot write"), std::string::npos) << r.message;
    }
}

TEST_F(ScriptRunnerTest, SceneWritesTheTreeAsJson) {
    host.scene = engine::Node::create();
    engine::Node* main = engine::Node::create();
    main->setName("main");
    main->setPosition(0.5f, 0.5f);
    host.scene->addChild(main);
    engine::Node* child = engine::Node::create();
    child->setContentSize({8, 4});
    child->setPosition(3, 7);
    main->addChild(child, 2, 42);
    host.canvasNode = main;

    std::string file = dir.file("tree.json");
    // No frame has been run: the tree is read from the host's nodes, not from what was presented.
    ScriptResult r = run("scene " + file);
    ASSERT_EQ(r.exitCode, 0) << r.message;
    std::ifstream in(file);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    const Json::Value& m = root["children"][0];
    EXPECT_EQ(m["name"].asString(), "main");
    const Json::Value& c = m["children"][0];
    EXPECT_EQ(c["tag"].asInt(), 42);
    EXPECT_EQ(c["z"].asInt(), 2);
    // The child's own x of 3, without the half pixel by which main is shifted.
    EXPECT_EQ(c["box"][0].asDouble(), 3);
    EXPECT_EQ(c["box"][3].asDouble(), 4);
    // The scene root lies above the canvas root, so it has no place in canvas pixels.
    EXPECT_FALSE(root.isMember("box"));
}

} // namespace
} // namespace platform
