// The quarn program, run headless on the demo scene. Expected pixels come from the demo's layout and
// from the sheet's own texels, never from stored pictures.
#include "QuarnProcess.h"

#include "main/demo/DemoAssets.h"
#include "main/demo/DemoLayout.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace e2e {
namespace {

namespace L = demo::layout;
using engine::Color4B;

// Also the answer of Frames::texel for a picture it cannot read.
constexpr Color4B TRANSPARENT{0, 0, 0, 0};

// The frames the demo draws, as it loads them: the game's sheet or the generated one.
class Frames {
  public:
    // The pictures live in the process-wide SpriteFrameCache, not in the returned object: a later
    // call of generated() or fromData() replaces what every Frames reads.
    static Frames generated() {
        engine::SpriteFrameCache::getInstance().reset();
        demo::GeneratedSheet sheet = demo::generateSheet();
        engine::Texture2D* texture = engine::Texture2D::create(sheet.texels);
        EXPECT_TRUE(
            engine::SpriteFrameCache::getInstance().addSpriteFramesWithData(sheet.plist, texture, "sheet"));
        // Builds the caller's object in place, with no temporary whose destructor would drain the
        // pool before the test has read the frames.
        return {};
    }
    static Frames fromData(const std::string& dataDir) {
        engine::SpriteFrameCache::getInstance().reset();
        std::string sheet = dataDir + "/" + L::SHEET;
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
        return {};
    }
    ~Frames() { engine::AutoreleasePool::getInstance().drain(); }

    engine::Size size(const char* name) const {
        engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        // An unknown name gives an empty size; mismatches() reports that, as it would otherwise
        // compare nothing and find no fault.
        return f ? f->getRect().size : engine::Size();
    }
    // Texel (u, v) of the picture, v counted from its bottom row like canvas pixels.
    Color4B texel(const char* name, int u, int v) const {
        engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        // A rotated frame lies turned in the sheet, which the arithmetic below does not cover, so
        // it reads as transparent.
        if (!f || f->isRotated()) return TRANSPARENT;
        const engine::Rect& r = f->getRect();
        // The sheet's rows count from the top, v from the bottom: for a frame at y 4 and 10 high,
        // v 0 reads row 13 and v 9 reads row 4.
        int x = int(r.origin.x) + u, y = int(r.origin.y + r.size.height) - 1 - v;
        return engine::unpackPixel(f->getTexture()->texel(x, y));
    }
};

engine::Surface loadPng(const std::string& path) {
    engine::Image image;
    // A failed load is recorded and the test goes on, so the checks that follow may fail as well.
    EXPECT_TRUE(image.initWithFile(path)) << path;
    return image.takeSurface();
}

Json::Value loadJson(const std::string& path) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors, text = readFile(path);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        << path << ": " << errors;
    return root;
}

// The node with this name anywhere under `node`, or null.
const Json::Value* findNode(const Json::Value& node, const std::string& name) {
    // The node itself is tried before its children, depth first, so the first match wins when
    // names repeat. The result points into the caller's tree, which must outlive it. A node
    // without a name reads as an empty string here.
    if (node["name"].asString() == name) return &node;
    for (const Json::Value& child : node["children"])
        if (const Json::Value* found = findNode(child, name)) return found;
    return nullptr;
}

// Counts the picture's texels whose canvas pixel differs from what the layout predicts: opaque texels
// show as they are; transparent ones show `below` when given.
int mismatches(const engine::Surface& canvas, const Frames& frames, const char* name, engine::Vec2 origin,
               int scale = 1, std::function<Color4B(int x, int y)> below = nullptr) {
    engine::Size size = frames.size(name);
    EXPECT_GT(size.width, 0) << name;
    // Counts canvas pixels rather than texels: at scale 2 one wrong texel can add four.
    int bad = 0;
    for (int v = 0; v < int(size.height); ++v)
        for (int u = 0; u < int(size.width); ++u) {
            Color4B t = frames.texel(name, u, v);
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) {
                    // Each texel covers a block of scale by scale pixels: with origin 10 and scale
                    // 2, column 3 covers x 16 and 17.
                    int x = int(origin.x) + u * scale + i, y = int(origin.y) + v * scale + j;
                    // Half-transparent texels are compared with nothing, since their colour on the
                    // canvas depends on blending. Fully transparent ones count only when the
                    // caller knows what lies beneath.
                    if (t.a == 255) {
                        bad += canvas.getPixel(x, y) != t;
                    } else if (t.a == 0 && below) {
                        bad += canvas.getPixel(x, y) != below(x, y);
                    }
                }
        }
    return bad;
}

class DemoRunTest : public ::testing::Test {
  protected:
    // Common options: no game data (the generated pictures), a throw-away save directory.
    std::vector<std::string> base(std::vector<std::string> more) const {
        // Nothing creates "no-data", so the program finds no sheet there and generates its own,
        // the one Frames::generated() rebuilds for comparison.
        std::vector<std::string> args{"--demo", "--data", dir.file("no-data"), "--save-dir", dir.file("save")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    ProcessResult runScript(const std::string& script, std::vector<std::string> more = {}) {
        // Every call overwrites the same script file, so a test may run several scripts in turn,
        // though not side by side.
        writeFile(dir.file("script.txt"), script);
        more.insert(more.begin(), {"--script", dir.file("script.txt")});
        return runQuarn(base(more));
    }

    TempDir dir;
};

// Runs without a script, so --frames sets the end and --screenshot names the picture, which has
// the size of the window and not of the canvas.
TEST_F(DemoRunTest, HeadlessRunWritesAScreenshotOfTheWindowSize) {
    struct Case {
        std::vector<std::string> size;
        int width, height;
    };
    // The size is given not at all, as a separate argument and joined to -r, so both spellings are
    // covered. Each case needs a margin left and right of the canvas, because the pixels just
    // outside it are read below.
    const Case cases[] = {
        {{}, 400, 800}, {{"-r", std::string("333x517")}, 333, 517}, {{"-r720x1280"}, 720, 1280}};
    for (const Case& c : cases) {
        std::string out = dir.file("out.png");
        std::vector<std::string> args{"--headless", "--frames", "120", "--screenshot", out};
        args.insert(args.end(), c.size.begin(), c.size.end());
        ProcessResult r = runQuarn(base(args));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        engine::Surface shot = loadPng(out);
        EXPECT_EQ(shot.getWidth(), c.width);
        EXPECT_EQ(shot.getHeight(), c.height);
        // Outside the canvas: the screen's clear colour; the canvas centred at the largest whole scale.
        EXPECT_EQ(shot.getPixel(0, 0), L::SCREEN_CLEAR);
        // Integer division keeps the scale whole: 333x517 gives min(2, 2) = 2, so the canvas
        // starts at 166 - 128 = 38 across and 258 - 192 = 66 up.
        int scale = std::min(c.width / L::CANVAS_WIDTH, c.height / L::CANVAS_HEIGHT);
        int left = c.width / 2 - L::CANVAS_WIDTH * scale / 2,
            bottom = c.height / 2 - L::CANVAS_HEIGHT * scale / 2;
        EXPECT_EQ(shot.getPixel(left, bottom), L::CANVAS_BACKGROUND) << c.width;
        // The pixels on either side of the canvas edge pin its place exactly: at 333 wide, column
        // 37 is screen and 38 canvas, 293 is canvas and 294 screen.
        EXPECT_EQ(shot.getPixel(left - 1, bottom), L::SCREEN_CLEAR) << c.width;
        EXPECT_EQ(shot.getPixel(left + L::CANVAS_WIDTH * scale - 1, bottom + L::CANVAS_HEIGHT * scale - 1),
                  L::CANVAS_BACKGROUND);
        EXPECT_EQ(shot.getPixel(left + L::CANVAS_WIDTH * scale, bottom), L::SCREEN_CLEAR) << c.width;
    }
}

// After two seconds: title, panel, button and bar in place, the eased sequence finished.
TEST_F(DemoRunTest, CanvasMatchesTheLayout) {
    std::string shot = dir.file("canvas.png"), tree = dir.file("tree.json");
    // Both captures follow the same 120 frames with none between them, so the picture and the
    // scene dump describe the same moment.
    ProcessResult r = runScript("frames 120\nshot " + shot + "\nscene " + tree + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The program ran in another process, so its sheet is generated again here to have the texels
    // to compare with.
    Frames frames = Frames::generated();
    engine::Surface canvas = loadPng(shot);
    ASSERT_EQ(canvas.getWidth(), L::CANVAS_WIDTH);
    ASSERT_EQ(canvas.getHeight(), L::CANVAS_HEIGHT);
    // Given as `below`, this makes the transparent texels count too: the canvas background must
    // show through them.
    auto background = [](int, int) { return L::CANVAS_BACKGROUND; };
    for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 191}, {127, 191}})
        EXPECT_EQ(canvas.getPixel(x, y), L::CANVAS_BACKGROUND) << x << "," << y;

    engine::Vec2 title(float(L::centredX(frames.size(L::TITLE_FRAME).width)), float(L::TITLE_BOTTOM));
    EXPECT_EQ(mismatches(canvas, frames, L::TITLE_FRAME, title, 1, background), 0);

    // Nine-slice: the corners keep their texels, the bands stretch.
    const engine::Rect& p = L::PANEL;
    int px = int(p.origin.x), py = int(p.origin.y), pw = int(p.size.width), ph = int(p.size.height);
    int fw = int(frames.size(L::PANEL_FRAME).width), fh = int(frames.size(L::PANEL_FRAME).height);
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 3; ++u) {
            // Compares canvas pixel (x, y) with texel (tu, tv) of the panel's frame; a transparent
            // texel must leave the background visible.
            auto expect = [&](int x, int y, int tu, int tv) {
                Color4B t = frames.texel(L::PANEL_FRAME, tu, tv);
                EXPECT_EQ(canvas.getPixel(x, y), t.a == 0 ? L::CANVAS_BACKGROUND : t) << x << "," << y;
            };
            expect(px + u, py + v, u, v);                                     // bottom-left corner
            expect(px + pw - 3 + u, py + ph - 3 + v, fw - 3 + u, fh - 3 + v); // top-right corner
        }
    // Inside the stretched part one sample is enough: a pixel away from the corners is held
    // against the frame's middle texel.
    EXPECT_EQ(canvas.getPixel(px + 5, py + ph / 2), frames.texel(L::PANEL_FRAME, fw / 2, fh / 2))
        << "centre band";
    EXPECT_EQ(canvas.getPixel(px + pw / 2, py + ph - 2), frames.texel(L::PANEL_FRAME, fw / 2, fh - 2))
        << "top band";

    engine::Vec2 button = L::buttonOrigin(frames.size(L::BUTTON_FRAME));
    // No `below` here, so only the button's opaque texels are compared.
    EXPECT_EQ(mismatches(canvas, frames, L::BUTTON_FRAME, button), 0);

    // 2 s of 3: the bar shows two thirds of its width, from the left.
    engine::Vec2 bar = L::BAR_BACK + L::BAR_OFFSET;
    int barWidth = int(frames.size(L::BAR_FRAME).width);
    // The end of the fill may fall inside a column. For a bar 50 wide, two thirds is 33.3: columns
    // 0 to 32 must be filled, 34 onwards must not, and column 33, which is cut, is left unchecked.
    float shown = barWidth * L::barPercentage(2.0f) / 100;
    for (int u = 0; u < barWidth; ++u) {
        // One row, the third from the bottom, stands for the whole bar, as the fill grows only
        // sideways.
        Color4B fill = frames.texel(L::BAR_FRAME, u, 2);
        Color4B at = canvas.getPixel(int(bar.x) + u, int(bar.y) + 2);
        if (u + 1 < shown) {
            EXPECT_EQ(at, fill) << "column " << u;
        } else if (u > shown) {
            EXPECT_NE(at, fill) << "column " << u;
        }
    }

    // The mover ended its move, then doubled in size.
    EXPECT_EQ(mismatches(canvas, frames, L::MOVER_FRAME, L::MOVER_END, int(L::MOVER_END_SCALE), background),
              0);
    // Uses the unscaled size, because the mover stood at its start before it doubled. This holds
    // only while nothing else, the enlarged mover included, covers that area.
    engine::Size moverSize = frames.size(L::MOVER_FRAME);
    for (int y = int(L::MOVER_START.y); y < int(L::MOVER_START.y + moverSize.height); ++y)
        for (int x = int(L::MOVER_START.x); x < int(L::MOVER_START.x + moverSize.width); ++x)
            EXPECT_EQ(canvas.getPixel(x, y), L::CANVAS_BACKGROUND) << "the mover left its start";

    // The scene dump agrees with the picture.
    Json::Value root = loadJson(tree);
    const Json::Value* heading = findNode(root, "heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ((*heading)["text"].asString(), L::HEADING_TEXT);
    EXPECT_EQ((*heading)["type"].asString(), "Label");
    // The box holds x, y, width and height in canvas pixels, y counted from the bottom, so it can
    // index the picture directly.
    const Json::Value& hb = (*heading)["box"];
    int lit = 0;
    for (int y = hb[1].asInt(); y < hb[1].asInt() + hb[3].asInt(); ++y)
        for (int x = hb[0].asInt(); x < hb[0].asInt() + hb[2].asInt(); ++x)
            lit += canvas.getPixel(x, y) != L::CANVAS_BACKGROUND;
    // A low bound proves that text was drawn without tying the test to the shapes of the letters.
    EXPECT_GT(lit, 10) << "the heading's letters are inside its box";
    const Json::Value* titleNode = findNode(root, "title");
    ASSERT_NE(titleNode, nullptr);
    EXPECT_EQ((*titleNode)["box"][0].asDouble(), title.x);
    EXPECT_EQ((*titleNode)["box"][1].asDouble(), title.y);
    const Json::Value* mover = findNode(root, "mover");
    ASSERT_NE(mover, nullptr);
    // The box is the size on the canvas, after scaling, and so twice the frame's width here.
    EXPECT_EQ((*mover)["box"][2].asDouble(), moverSize.width * L::MOVER_END_SCALE);
    const Json::Value* main = findNode(root, "main");
    ASSERT_NE(main, nullptr);
    // A hidden node stays in the dump with its flag cleared, so it must be found first and then
    // seen to be invisible.
    EXPECT_FALSE((*main)["visible"].asBool());
    EXPECT_FALSE(root.isMember("box")) << "the scene itself is not in the canvas";
}

// Taps aimed in canvas pixels reach the button at any window size; a tap beside it does nothing.
TEST_F(DemoRunTest, TapsOnTheButtonCountAtAnyWindowSize) {
    Frames frames = Frames::generated();
    engine::Size size = frames.size(L::BUTTON_FRAME);
    engine::Vec2 origin = L::buttonOrigin(size);
    // Whole canvas pixels; the script's positions do not change with the window, which is what the
    // loop below relies on.
    std::string centre = std::to_string(int(origin.x + size.width / 2)) + " " +
                         std::to_string(int(origin.y + size.height / 2));
    std::string corner = std::to_string(int(origin.x)) + " " + std::to_string(int(origin.y));
    // One pixel left of the button's corner, the nearest miss on that side.
    std::string outside = std::to_string(int(origin.x) - 1) + " " + std::to_string(int(origin.y));
    using Args = std::vector<std::string>;
    // These windows show the canvas at scale 3, 5 and 1, so a position not converted from canvas
    // to window would miss in at least some of them.
    for (const Args& window :
         {Args{}, Args{"-r", std::string("720x1280")}, Args{"-r", std::string("150x200")}}) {
        // One run holds three steps: a tap that counts, a tap beside the button that must leave
        // the count at 1, and a drag from corner to centre that brings it to 2. The order matters,
        // as each expected count builds on the one before.
        std::string script = "frames 2\n"
                             "tap " +
                             centre +
                             "\nframes 1\n"
                             "shot " +
                             dir.file("one.png") + "\nscene " + dir.file("one.json") +
                             "\n"
                             "tap " +
                             outside + "\nframes 1\nscene " + dir.file("beside.json") +
                             "\n"
                             "drag " +
                             corner + " " + centre +
                             " 0.1\nframes 1\n"
                             "shot " +
                             dir.file("two.png") + "\nscene " + dir.file("two.json") + "\n";
        ProcessResult r = runScript(script, window);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string where = window.empty() ? "default window" : window.back();
        auto tapsText = [&](const std::string& file) {
            Json::Value root = loadJson(dir.file(file));
            const Json::Value* taps = findNode(root, "taps");
            // A missing label becomes a readable text, so the comparison fails with a message
            // instead of following a null pointer.
            return taps ? (*taps)["text"].asString() : std::string("(no taps label)");
        };
        EXPECT_EQ(tapsText("one.json"), "TAPS 1") << where;
        EXPECT_EQ(tapsText("beside.json"), "TAPS 1") << where;
        EXPECT_EQ(tapsText("two.json"), "TAPS 2") << where << ": a drag that ends on the button counts too";
        // One frame after the tap the pressed picture is still up; after the drag the normal one
        // must be back. Both are drawn from the same origin.
        EXPECT_EQ(mismatches(loadPng(dir.file("one.png")), frames, L::BUTTON_DOWN_FRAME, origin), 0) << where;
        EXPECT_EQ(mismatches(loadPng(dir.file("two.png")), frames, L::BUTTON_FRAME, origin), 0) << where;
    }
}

// The sample script of the README, as a user would run it: files relative to the working directory.
TEST_F(DemoRunTest, SampleScriptRuns) {
    // Without the variable the sources are looked for in the current directory.
    const char* source = std::getenv("QUARN_SOURCE_DIR");
    std::string script =
        std::filesystem::absolute(std::string(source ? source : ".") + "/tests/e2e/demo_taps.txt").string();
    // The program runs inside the temporary directory, so the script's relative "out/" files land
    // there and are removed with it. That is why the script's own path had to be made absolute.
    ProcessResult r = runQuarn(base({"--script", script}), dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* file :
         {"out/demo_start.png", "out/demo_pressed.png", "out/demo_scene.json", "out/demo_screen.png"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(file))) << file;
    Json::Value root = loadJson(dir.file("out/demo_scene.json"));
    const Json::Value* taps = findNode(root, "taps");
    ASSERT_NE(taps, nullptr);
    EXPECT_EQ((*taps)["text"].asString(), "TAPS 1");
    EXPECT_EQ(loadPng(dir.file("out/demo_screen.png")).getWidth(), 400);
}

TEST_F(DemoRunTest, BackKeyEndsTheRun) {
    // The huge frame count leaves the script unfinished when the key takes effect, so only the key
    // can explain an early end. Ending this way is still a success, with a note on the error
    // stream.
    ProcessResult r = runScript("frames 1\nkey back\nframes 1000000\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("ended before the end of the script"), std::string::npos) << r.err;
}

// Each case must end with status 2 and name its cause on the error stream.
TEST_F(DemoRunTest, BadInputExitsWithStatusTwo) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        std::string errorPiece;
    };
    const Case cases[] = {
        {"bad script line", {}, "frames 1\ntap 10\nframes 5\n", "script line 2"},
        {"finger moved while up", {}, "frames 1\nmove 3 3\n", "script line 2: no finger is down"},
        {"unknown option", {"--bogus"}, "", "unknown option: --bogus"},
        {"headless without an end", {"--headless"}, "", "--frames"},
        {"missing script file", {"--script", "/no/such/script.txt"}, "", "cannot read the script"},
    };
    for (const Case& c : cases) {
        // runScript() would add a --script option of its own, which would spoil the cases about a
        // missing end and a missing file.
        ProcessResult r = c.script.empty() ? runQuarn(base(c.args)) : runScript(c.script, c.args);
        // A crash or a failed start leaves -1 in exitCode, so neither passes for a refusal.
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_NE(r.err.find(c.errorPiece), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST_F(DemoRunTest, HelpListsTheOptions) {
    // Called without base(), as the help must work with no other option; it goes to standard
    // output, not to the error stream.
    ProcessResult r = runQuarn({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--script FILE"), std::string::npos) << r.out;
}

// With the game's data built, the demo draws the game's own pictures.
TEST_F(DemoRunTest, UsesTheGameDataWhenItExists) {
    const char* data = std::getenv("QUARN_DATA_DIR");
    // Both the sheet and the font must be there, or the test is skipped rather than failed.
    if (!data || !std::filesystem::exists(std::string(data) + "/" + L::SHEET) ||
        !std::filesystem::exists(std::string(data) + "/" + L::FONT))
        GTEST_SKIP() << "no game data built at " << (data ? data : "(QUARN_DATA_DIR unset)");
    std::string shot = dir.file("canvas.png");
    writeFile(dir.file("script.txt"), "frames 120\nshot " + shot + "\n");
    // Not built with base(), which would point --data at a directory that does not exist.
    ProcessResult r =
        runQuarn({"--demo", "--data", data, "--save-dir", dir.file("save"), "--script", dir.file("script.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Shows that the program took the game's sheet and did not fall back to the generated one.
    EXPECT_NE(r.err.find("using the game's sheet"), std::string::npos) << r.err;
    Frames frames = Frames::fromData(data);
    engine::Surface canvas = loadPng(shot);
    engine::Vec2 title(float(L::centredX(frames.size(L::TITLE_FRAME).width)), float(L::TITLE_BOTTOM));
    // Without `below`, only opaque texels are compared in this test.
    EXPECT_EQ(mismatches(canvas, frames, L::TITLE_FRAME, title), 0);
    EXPECT_EQ(mismatches(canvas, frames, L::BUTTON_FRAME, L::buttonOrigin(frames.size(L::BUTTON_FRAME))), 0);
    EXPECT_EQ(mismatches(canvas, frames, L::MOVER_FRAME, L::MOVER_END, int(L::MOVER_END_SCALE)), 0);
}

} // namespace
} // namespace e2e
