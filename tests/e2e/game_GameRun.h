#pragma once
// Plays the game headless the way a person does: look at the screen (a scene dump), find the button
// by its name, tap its centre. The quarn script runner takes a whole script at once, so every look
// runs the script written so far from the start, on a fresh copy of the starting save; frames are
// fixed at 1/60 s, so each replay reaches the same screen.
#include "QuarnProcess.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace e2e {

struct Point {
    double x = 0, y = 0;
};

// A node of a scene dump, with what a player sees of it; valid while a copy of its Scene lives.
struct SceneNode {
    const Json::Value* json = nullptr;
    // The node and every node above it, up to the canvas root, are visible and not transparent.
    bool shown = false;
    // Names from the canvas root down to the node, '/'-separated.
    std::string path;

    explicit operator bool() const { return json != nullptr; }
    // An empty node reads as null everywhere, so failed look-ups fail the checks, not the test run.
    const Json::Value& value() const { return json ? *json : Json::Value::nullSingleton(); }
    std::string name() const { return value()["name"].asString(); }
    std::string type() const { return value()["type"].asString(); }
    int tag() const { return value()["tag"].asInt(); }
    std::string text() const { return value()["text"].asString(); }
    // Canvas pixels; nodes outside the canvas root have no box.
    bool hasBox() const { return value()["box"].isArray(); }
    double box(int i) const { return value()["box"][i].asDouble(); }
    Point centre() const { return {box(0) + box(2) / 2, box(1) + box(3) / 2}; }
    // Shown, and its centre lies on the 128 x 192 canvas.
    bool onCanvas() const;
    bool isButton() const { return type().find("MenuItem") != std::string::npos; }
    // The texts of the shown labels under the node (itself included), in drawing order.
    std::string shownTexts() const;
    // A button forced into its pressed look (a completed level): normal image hidden, pressed shown.
    bool pressedLook() const;
};

class Scene {
  public:
    Scene() = default;
    explicit Scene(Json::Value root);
    // Reads a dump written by `scene FILE`; an empty scene (and a test failure) when it is unreadable.
    static Scene load(const std::string& file);

    bool empty() const { return _nodes.empty(); }
    std::vector<SceneNode> all(const std::function<bool(const SceneNode&)>& match) const;
    std::vector<SceneNode> named(const std::string& name) const;
    // The first node of that name on the canvas, shown or not, below a node named `under` when
    // given; empty when there is none.
    SceneNode first(const std::string& name, const std::string& under = "") const;
    // True when a node of that name shows on the canvas.
    bool shows(const std::string& name) const;
    // The one shown button of that name on the canvas; `why` says what was found instead.
    SceneNode button(const std::string& name, std::string* why = nullptr) const;
    // The button of a level on the level selection screen.
    SceneNode levelButton(int pack, int level) const;

  private:
    void _index(const Json::Value& node, bool shown, bool underCanvas, const std::string& path);

    // Shared so that copies keep pointing into the same tree.
    std::shared_ptr<const Json::Value> _root;
    std::vector<SceneNode> _nodes;
};

class GameRun {
  public:
    // `seedSave` empty starts from no save at all; otherwise every run starts from a copy of it.
    GameRun(std::string dataDir, std::string workDir, std::string seedSave = "");

    void wait(double seconds);
    void frames(int count);
    // A quick tap: the finger goes down and up before the next frame.
    void tap(Point p);
    // A finger's press: down for one frame, then up (the button acts on the next frame), as a
    // person's tap lasts longer than a frame.
    void press(Point p);
    // A key pressed and released before the next frame, by its script name ("enter", "up", "t" ...).
    void key(const std::string& name);
    // A key held down across frames, and let go.
    void keyDown(const std::string& name);
    void keyUp(const std::string& name);
    // Mouse wheel notches over the game, positive away from the player.
    void wheel(int notches);
    // Presses the centre of the one shown button of that name.
    ::testing::AssertionResult tapButton(const Scene& scene, const std::string& name);
    // Presses where the button stands although it is hidden in that scene: for a button that the
    // taps just before this one bring up.
    ::testing::AssertionResult tapHiddenButton(const Scene& scene, const std::string& name);
    ::testing::AssertionResult tapLevel(const Scene& scene, int pack, int level);
    // From the main menu, plays the first lesson up to its winning letter (a win saves): play, the
    // insertion, down twice to the taught gap, valid, C. The win popup is still to come.
    ::testing::AssertionResult playFirstLessonToItsWin();
    // For a screen that comes back the same: presses where an earlier `scene` showed the button
    // `seen`, without a new look. A snapshot just before the press lets `checkPressesAsBefore`
    // confirm after a full run that the button `expected` (by default the same) stood there then.
    ::testing::AssertionResult pressAsBefore(const Scene& scene, const std::string& seen,
                                             const std::string& expected = "");
    ::testing::AssertionResult pressLevelAsBefore(const Scene& scene, int pack, int level);
    ::testing::AssertionResult checkPressesAsBefore() const;
    // A scene dump at this point of the script, read back after a run with `snapshot`.
    void keepScene(const std::string& name);

    // Runs the script so far, without its snapshots, and returns the scene at its end.
    Scene look();
    // Runs the script as it stands; snapshots and the save are read from this run afterwards.
    ProcessResult run();

    Scene snapshot(const std::string& name) const;
    const std::string& script() const { return _script; }
    // The script with only the named snapshots kept.
    std::string scriptKeeping(const std::set<std::string>& snapshots) const;
    void setScript(std::string script) { _script = std::move(script); }
    // Every run starts with --lang CODE; empty: the environment's language.
    void setLanguage(std::string code) { _language = std::move(code); }
    // More options for every run, e.g. {"--date", "2026-12-26"}.
    void setExtraArgs(std::vector<std::string> args) { _extraArgs = std::move(args); }
    std::string saveDir() const { return _work + "/save"; }
    int runs() const { return _runs; }

    // The save record as quarn-tool save-show prints it.
    Json::Value saveRecord() const;
    // One JSON value per line of analytics_<backend>.jsonl in the save directory.
    std::vector<Json::Value> analytics(const std::string& backend) const;

  private:
    ProcessResult _run(const std::string& script);
    // The snapshot the script ends with, or empty.
    std::string _lastSnapshot() const;
    using Finder = std::function<SceneNode(const Scene&)>;
    ::testing::AssertionResult _pressAsBefore(const Scene& scene, const std::string& what, const Finder& seen,
                                              Finder expected);

    struct RememberedPress {
        std::string snapshot, what;
        Finder find;
        Point at;
    };
    std::vector<RememberedPress> _remembered;

    std::string _data, _work, _seed;
    std::string _script;
    std::string _language;
    std::vector<std::string> _extraArgs;
    int _runs = 0;
};

// The game's data directory of this build, or empty (the test then skips).
std::string gameDataDir();

Json::Value parseJson(const std::string& text);

} // namespace e2e
