// The developer tools of a development run (--dev), driven by the scripts' "dev KEY" command:
// each tool draws over the canvas in the window-sized frame and never into the canvas, and the
// tools that write files (profile, layout changes, captures) write what they showed.
#include "game_GameRun.h"

#include "engine/render/Image.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace e2e {
namespace {

constexpr const char* SIZE = "384x576";

class DevToolsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = gameDataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    // Runs the script in its own directory (captures land there) on a fresh save.
    ProcessResult play(const std::string& name, const std::string& script,
                       std::vector<std::string> extra = {"--dev"}) {
        const std::string dir = _dir.file(name);
        std::filesystem::create_directories(dir);
        writeFile(dir + "/script.txt", script);
        std::vector<std::string> args{"--data", _data, "--save-dir", dir + "/save", "--lang",
                                      "en",     "-r",  SIZE,         "--script",    dir + "/script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessResult result = runQuarn(args, dir);
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
        return result;
    }
    std::string file(const std::string& run, const std::string& name) const {
        return _dir.file(run) + "/" + name;
    }

    TempDir _dir;
    std::string _data;
};

engine::Surface png(const std::string& path) {
    engine::Image image;
    EXPECT_TRUE(image.initWithFile(path)) << path;
    return image.takeSurface();
}

// The texts the overlay shows, from a scene dump: the labels under the node "kvDebug overlay".
std::vector<std::string> overlayTexts(const std::string& sceneFile) {
    const Json::Value root = parseJson(readFile(sceneFile));
    std::vector<std::string> texts;
    std::function<void(const Json::Value&, bool)> walk = [&](const Json::Value& node, bool inside) {
        const bool here = inside || node["name"].asString() == "kvDebug overlay";
        if (here && node["visible"].asBool() && node.isMember("text"))
            texts.push_back(node["text"].asString());
        if (here && !node["visible"].asBool()) return;
        for (const Json::Value& child : node["children"])
            walk(child, here);
    };
    walk(root, false);
    return texts;
}

bool anyStartsWith(const std::vector<std::string>& texts, const std::string& start) {
    for (const std::string& t : texts)
        if (t.rfind(start, 0) == 0) return true;
    return false;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts)
        all += t + " | ";
    return all;
}

// Opening a tool at the main menu: its title shows in the overlay, the window frame differs from
// the same frame without the tool, and the canvas stays byte for byte what the game drew.
TEST_F(DevToolsRun, EachToolDrawsOverTheCanvasAndNeverIntoIt) {
    struct Case {
        const char* key;
        const char* title;
        bool changesCanvas; // the popup test opens popups, in the canvas, by design
    };
    const Case cases[] = {
        {"F1", "DEVELOPER TOOLS", false}, {"F2", "NODE NAVIGATOR", false}, {"F3", "LAYOUT EDITOR", false},
        {"F4", "PROFILER", false},        {"F5", "DEBUG DRAWING", false},  {"F7", "POPUP TEST", true},
        {"F8", "ON-SCREEN LOG", false},
    };
    const std::string ending = "frames 2\nshot canvas.png\nscreen window.png\nscene scene.json\n";
    play("plain", "wait 3\n" + ending);
    const engine::Surface plainCanvas = png(file("plain", "canvas.png"));
    const engine::Surface plainWindow = png(file("plain", "window.png"));
    EXPECT_TRUE(overlayTexts(file("plain", "scene.json")).empty()) << "no tool open, nothing drawn over";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string run = std::string("tool_") + c.key;
        play(run, std::string("wait 3\ndev ") + c.key + "\n" + ending);
        const std::vector<std::string> texts = overlayTexts(file(run, "scene.json"));
        EXPECT_TRUE(anyStartsWith(texts, c.title)) << joined(texts);
        const engine::Surface window = png(file(run, "window.png"));
        EXPECT_EQ(window.getWidth(), plainWindow.getWidth());
        EXPECT_EQ(window.getHeight(), plainWindow.getHeight());
        EXPECT_NE(window, plainWindow) << "the tool drew nothing into the window frame";
        if (!c.changesCanvas) {
            EXPECT_EQ(png(file(run, "canvas.png")), plainCanvas) << "the tool drew into the canvas";
        }
    }
}

// A player's run has no tools: the keys do nothing and the frames are those of a run without them.
TEST_F(DevToolsRun, APlayersRunHasNoTools) {
    const std::string script = "wait 3\ndev F1\ndev F5\nframes 2\nscreen window.png\nscene scene.json\n";
    const ProcessResult player = play("player", script, {});
    EXPECT_EQ(player.err.find("kvDebug"), std::string::npos) << player.err;
    play("plain", "wait 3\nframes 2\nscreen window.png\n", {});
    EXPECT_EQ(png(file("player", "window.png")), png(file("plain", "window.png")));
    EXPECT_TRUE(overlayTexts(file("player", "scene.json")).empty());
}

// --profile writes one "total" and one "allocations" row a frame and the stages of the main loop;
// a frame's stages, each counted without the stages inside it, add up to no more than the frame.
TEST_F(DevToolsRun, ProfileWritesTheStagesOfEveryFrame) {
    const std::string csv = _dir.file("profile.csv");
    play("profile", "wait 2\nscreen window.png\n", {"--profile", csv});
    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame,stage,microseconds");
    std::map<long, std::map<std::string, double>> frames;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string frame, stage, value;
        ASSERT_TRUE(std::getline(row, frame, ',') && std::getline(row, stage, ',') &&
                    std::getline(row, value))
            << line;
        frames[std::stol(frame)][stage] += std::stod(value);
    }
    ASSERT_GE(frames.size(), 100u);
    const std::set<std::string> mainLoop{"input",          "scheduler",     "actions",     "touch router",
                                         "snap walk",      "canvas render", "scene visit", "present",
                                         "update kvInput", "game mode"};
    std::set<std::string> seen;
    for (const auto& [number, stages] : frames) {
        ASSERT_TRUE(stages.count("total")) << "frame " << number;
        ASSERT_TRUE(stages.count("allocations")) << "frame " << number;
        double sum = 0;
        for (const auto& [name, value] : stages) {
            seen.insert(name);
            if (name != "total" && name != "allocations") sum += value;
        }
        // Rounding to hundredths of a microsecond, once per row.
        EXPECT_LE(sum, stages.at("total") + 0.01 * static_cast<double>(stages.size())) << "frame " << number;
    }
    for (const std::string& stage : mainLoop)
        EXPECT_TRUE(seen.count(stage)) << "no stage " << stage;
    // Profiling alone draws nothing over the game.
    play("plain", "wait 2\nscreen window.png\n", {});
    EXPECT_EQ(png(file("profile", "window.png")), png(file("plain", "window.png")));
}

// The navigator walks to a node and shows where it is; the layout editor moves it by whole canvas
// pixels, the canvas shows it moved, and the change is written down with the old and new place.
TEST_F(DevToolsRun, NavigatorSelectsAndLayoutEditorMovesAndWritesDown) {
    // main > first child > its first child, then up twice and right once, written down.
    play("edit", "wait 3\ndev F2\ndev right\ndev right\nframes 1\nscene before.json\n"
                 "dev F3\ndev up\ndev up\ndev right\ndev W\nframes 1\nscene after.json\n");
    const std::vector<std::string> before = overlayTexts(file("edit", "before.json"));
    ASSERT_TRUE(anyStartsWith(before, "NODE NAVIGATOR")) << joined(before);
    std::string name;
    for (const std::string& t : before)
        if (t.rfind("name: ", 0) == 0) name = t.substr(6);
    ASSERT_FALSE(name.empty()) << joined(before);

    const Scene was = Scene::load(file("edit", "before.json"));
    const Scene is = Scene::load(file("edit", "after.json"));
    const SceneNode a = was.first(name), b = is.first(name);
    ASSERT_TRUE(a && b && a.hasBox() && b.hasBox()) << name;
    EXPECT_EQ(b.box(0) - a.box(0), 1) << name;
    EXPECT_EQ(b.box(1) - a.box(1), 2) << name;

    const std::string changes = readFile(file("edit", "save/layout-changes.txt"));
    EXPECT_NE(changes.find(name), std::string::npos) << changes;
    EXPECT_NE(changes.find("was {"), std::string::npos) << changes;
    const std::vector<std::string> after = overlayTexts(file("edit", "after.json"));
    EXPECT_TRUE(anyStartsWith(after, "LAYOUT EDITOR  1 change")) << joined(after);
}

// A profile target that keeps nothing (a FIFO nobody reads, a device) is refused at start: the game
// runs its frames as without it and never claims a profile written.
TEST_F(DevToolsRun, ProfileRefusesWhatIsNoRegularFile) {
    const std::string fifo = _dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {fifo, std::string("/dev/full")}) {
        SCOPED_TRACE(target);
        const ProcessResult result = play("refused", "frames 2\nshot canvas.png\n", {"--profile", target});
        EXPECT_NE(result.err.find("kvDebug: cannot write the profile " + target), std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("profile written"), std::string::npos) << result.err;
        EXPECT_TRUE(std::filesystem::exists(file("refused", "canvas.png"))) << "no frame was shown";
    }
}

// The navigator's panel keeps off the selection: for every node it steps through on the main menu,
// the whole yellow outline of a node in the upper half shows in the window (no panel over it).
TEST_F(DevToolsRun, TheNavigatorsPanelLeavesTheSelectedNodeInView) {
    constexpr int STEPS = 8, SCALE = 3;
    std::string script = "wait 3\ndev F2\ndev right\n";
    for (int i = 0; i < STEPS; ++i)
        script += "frames 1\nscene s" + std::to_string(i) + ".json\nscreen s" + std::to_string(i) +
                  ".png\ndev down\n";
    play("outline", script);
    int upper = 0;
    for (int i = 0; i < STEPS; ++i) {
        const std::string step = std::to_string(i);
        std::string name;
        for (const std::string& t : overlayTexts(file("outline", "s" + step + ".json")))
            if (t.rfind("name: ", 0) == 0) name = t.substr(6);
        const Scene scene = Scene::load(file("outline", "s" + step + ".json"));
        const SceneNode node = scene.first(name);
        if (!node || !node.hasBox() || node.box(2) < 4 || node.box(3) < 4 || node.centre().y <= 96) continue;
        ++upper;
        SCOPED_TRACE(name);
        // The outline's top and bottom rows, in the window's rows (top first).
        const engine::Surface window = png(file("outline", "s" + step + ".png"));
        const int x0 = static_cast<int>(node.box(0)) * SCALE,
                  x1 = static_cast<int>(node.box(0) + node.box(2)) * SCALE;
        const int yTop = (192 - static_cast<int>(node.box(1) + node.box(3))) * SCALE;
        int yellow = 0, seen = 0;
        for (int x = std::max(0, x0); x < std::min(window.getWidth(), x1); ++x, ++seen) {
            const engine::Color4B c = window.getPixel(x, window.getHeight() - 1 - yTop);
            yellow += c.r > 200 && c.g > 200 && c.b < 60;
        }
        EXPECT_GE(yellow, seen * 9 / 10) << "the outline's top edge is covered";
    }
    EXPECT_GT(upper, 0) << "no node of the upper half was selected";
}

// One key writes the canvas, the window and the scene into a folder it names: the same pictures
// the script's own captures take of that frame.
TEST_F(DevToolsRun, CaptureWritesCanvasWindowAndSceneSideBySide) {
    const ProcessResult result =
        play("capture", "wait 3\nshot canvas.png\nscreen window.png\ndev F6\nframes 1\n");
    const std::string marker = "kvDebug: capture: ";
    const size_t at = result.err.find(marker);
    ASSERT_NE(at, std::string::npos) << result.err;
    const std::string dir =
        result.err.substr(at + marker.size(), result.err.find('\n', at) - at - marker.size());
    EXPECT_NE(dir.find("/captures/"), std::string::npos) << dir;
    EXPECT_EQ(png(dir + "canvas.png"), png(file("capture", "canvas.png")));
    EXPECT_EQ(png(dir + "window.png"), png(file("capture", "window.png")));
    const Scene scene = Scene::load(dir + "scene.json");
    EXPECT_TRUE(scene.shows("title")) << "the main menu's scene";
}

// The popup test opens the game's popups one after the other, says which, and checks their texts.
TEST_F(DevToolsRun, PopupTestOpensThePopupsOneAfterTheOther) {
    // Every popup of the game, in the order the test shows them; the tooltip and the notices are
    // banners over the game rather than popups.
    struct Sample {
        const char* name;
        bool popup;
    };
    const Sample samples[] = {{"pause", true},
                              {"settings", true},
                              {"how to play", true},
                              {"statistics", true},
                              {"quit question", true},
                              {"account menu", true},
                              {"language selection", true},
                              {"tooltip", false},
                              {"keyboard page", true},
                              {"best times", true},
                              {"achievements", true},
                              {"leaderboard", true},
                              {"restart question", true},
                              {"win", true},
                              {"game over", true},
                              {"notice: not saved", false},
                              {"notice: levels unreadable", false}};
    const int count = static_cast<int>(std::size(samples));
    std::string script = "wait 3\ntap 84 130\nwait 1.5\ndev F7\n";
    for (int i = 0; i < count; ++i) {
        if (i > 0) script += "dev right\n";
        script +=
            "wait 1\nscene popup" + std::to_string(i) + ".json\nshot popup" + std::to_string(i) + ".png\n";
    }
    const ProcessResult result = play("popups", script);
    std::set<std::string> canvases;
    for (int i = 0; i < count; ++i) {
        const Sample& sample = samples[i];
        SCOPED_TRACE(sample.name);
        const std::vector<std::string> texts =
            overlayTexts(file("popups", "popup" + std::to_string(i) + ".json"));
        EXPECT_TRUE(anyStartsWith(texts, "POPUP TEST " + std::to_string(i + 1) + "/" + std::to_string(count) +
                                             ": " + sample.name))
            << joined(texts);
        const Scene scene = Scene::load(file("popups", "popup" + std::to_string(i) + ".json"));
        if (sample.popup) {
            EXPECT_FALSE(
                scene.all([](const SceneNode& n) { return n.name().rfind("popup main", 0) == 0 && n.shown; })
                    .empty());
            EXPECT_NE(result.err.find(std::string("popup test: ") + sample.name + ": every text inside"),
                      std::string::npos)
                << result.err;
        }
        canvases.insert(readFile(file("popups", "popup" + std::to_string(i) + ".png")));
    }
    EXPECT_EQ(canvases.size(), static_cast<size_t>(count)) << "each step shows another popup";
}

// The on-screen log shows the last lines of the engine log (those the process also printed) and
// the relayed analytics calls.
TEST_F(DevToolsRun, OnScreenLogShowsEngineLinesAndAnalyticsCalls) {
    const ProcessResult result =
        play("log", "wait 3\ntap 84 130\nwait 1.5\ndev F8\nframes 1\nscene log.json\n");
    const std::vector<std::string> texts = overlayTexts(file("log", "log.json"));
    ASSERT_TRUE(anyStartsWith(texts, "ON-SCREEN LOG")) << joined(texts);
    int analytics = 0, engine = 0;
    for (const std::string& text : texts) {
        if (text == "ON-SCREEN LOG") continue;
        if (text.rfind("analytics: ", 0) == 0) {
            ++analytics;
            continue;
        }
        ++engine;
        EXPECT_NE(result.err.find(text), std::string::npos) << "not in the engine log: " << text;
    }
    EXPECT_GE(analytics, 1) << joined(texts);
    EXPECT_GE(engine, 1) << joined(texts);
    EXPECT_TRUE(anyStartsWith(texts, "analytics: progression start"))
        << "the lesson's start: " << joined(texts);
}

} // namespace
} // namespace e2e
