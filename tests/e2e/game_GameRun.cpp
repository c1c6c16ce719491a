/*
 * Drives the real game from tests by writing a text script of waits, taps and keys, then playing
 * it in a new process. Adding a step runs nothing. look() and run() replay the whole script from
 * its first line, on a save directory built afresh from the seed. A look gives a Scene, a flat
 * list of the nodes under the canvas, and the centres of its nodes are where the next presses go.
 * The "as before" presses spare that replay: they press where an earlier scene had the button and
 * are checked against snapshots once run() has written them.
 */
#include "game_GameRun.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace e2e {

namespace {

constexpr double CANVAS_W = 128, CANVAS_H = 192;
// Both the script command and the mark by which _lastSnapshot and scriptKeeping know a snapshot
// line, so keepScene must write its lines with it.
const std::string SNAPSHOT_PREFIX = "scene snapshots/";
constexpr const char* NO_SERVER = "http://127.0.0.1:9";

// Stream output drops trailing zeros: 2.0 gives "2" and 0.5 gives "0.5".
std::string format(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A hidden or fully transparent node silences its whole subtree. The texts are joined in tree
// order, parent first, with nothing between them.
void collectTexts(const Json::Value& node, bool shown, std::string& out) {
    shown = shown && node["visible"].asBool() && node["opacity"].asInt() > 0;
    if (!shown) return;
    if (node.isMember("text")) out += node["text"].asString();
    for (const Json::Value& child : node["children"])
        collectTexts(child, shown, out);
}

std::string describe(const std::vector<SceneNode>& nodes) {
    std::string out;
    for (const SceneNode& n : nodes) {
        out += "\n  " + n.path + " (" + n.type() + (n.shown ? ", shown" : ", hidden");
        if (n.hasBox()) out += ", centre " + format(n.centre().x) + " " + format(n.centre().y);
        out += ")";
    }
    return out.empty() ? " nothing of that name" : out;
}

} // namespace

// Only the centre counts, since that is where presses land: a node half outside still passes. The
// far edges are out: x = 127.9 is on the canvas, 128 is not.
bool SceneNode::onCanvas() const {
    if (!shown || !hasBox()) return false;
    const Point c = centre();
    return c.x >= 0 && c.x < CANVAS_W && c.y >= 0 && c.y < CANVAS_H;
}

// Starts from the node's own shown flag, which already includes its ancestors, so a visible label
// under a hidden parent gives an empty string.
std::string SceneNode::shownTexts() const {
    std::string out;
    if (json) collectTexts(*json, shown, out);
    return out;
}

// Pressed means the first child is hidden and the second visible. Whether the button itself is
// shown plays no part.
bool SceneNode::pressedLook() const {
    const Json::Value& images = value()["children"];
    return images.size() >= 2 && !images[0]["visible"].asBool() && images[1]["visible"].asBool();
}

// The nodes point into this JSON tree. Copies of the scene share it, but a SceneNode must not
// outlive the last of them.
Scene::Scene(Json::Value root) : _root(std::make_shared<const Json::Value>(std::move(root))) {
    _index(*_root, true, false, "");
}

// A missing or empty dump fails the test without stopping it, and the caller goes on with a
// default scene.
Scene Scene::load(const std::string& file) {
    const std::string text = readFile(file);
    if (text.empty()) {
        ADD_FAILURE() << "no scene dump at " << file;
        return Scene();
    }
    return Scene(parseJson(text));
}

// Walks depth first, so _nodes lists parents before their children. The first node with a box on
// the way down is the canvas root; it and the nodes above it are not listed and do not affect
// visibility. Paths start below it: canvas root, then "menu", then "play" gives "menu" and
// "menu/play".
void Scene::_index(const Json::Value& node, bool shown, bool underCanvas, const std::string& path) {
    if (!node.isObject()) return;
    const bool hasBox = node["box"].isArray();
    // The canvas root itself is drawn by hand into the render texture and stays hidden; what counts
    // is what lies under it.
    const bool isCanvasRoot = hasBox && !underCanvas;
    if (underCanvas) shown = shown && node["visible"].asBool() && node["opacity"].asInt() > 0;
    const std::string here = underCanvas ? (path.empty() ? "" : path + "/") + node["name"].asString() : "";
    if (underCanvas) _nodes.push_back(SceneNode{&node, shown, here});
    for (const Json::Value& child : node["children"])
        _index(child, shown, underCanvas || isCanvasRoot, isCanvasRoot ? "" : here);
}

std::vector<SceneNode> Scene::all(const std::function<bool(const SceneNode&)>& match) const {
    std::vector<SceneNode> found;
    for (const SceneNode& n : _nodes)
        if (match(n)) found.push_back(n);
    return found;
}

std::vector<SceneNode> Scene::named(const std::string& name) const {
    return all([&](const SceneNode& n) { return n.name() == name; });
}

SceneNode Scene::first(const std::string& name, const std::string& under) const {
    // The closing slash makes `under` match whole names: "menu" accepts "menu/play" and
    // "top/menu/play", but neither "menu2/play" nor "submenu/play".
    const std::string ancestor = under + "/";
    for (const SceneNode& n : _nodes) {
        if (n.name() != name) continue;
        if (under.empty() || n.path.rfind(ancestor, 0) == 0 ||
            n.path.find("/" + ancestor) != std::string::npos)
            return n;
    }
    return {};
}

bool Scene::shows(const std::string& name) const {
    return !all([&](const SceneNode& n) { return n.name() == name && n.onCanvas(); }).empty();
}

// Succeeds only when exactly one such button is on the canvas. Two of the same name are an error
// instead of a guess, and `why` is written only on failure.
SceneNode Scene::button(const std::string& name, std::string* why) const {
    const std::vector<SceneNode> buttons =
        all([&](const SceneNode& n) { return n.name() == name && n.isButton() && n.onCanvas(); });
    if (buttons.size() == 1) return buttons.front();
    if (why) {
        *why = (buttons.empty() ? "no shown button \"" : "more than one shown button \"") + name +
               "\" on the canvas; nodes of that name:" + describe(named(name));
    }
    return {};
}

// The tag joins pack and level: pack 2, level 7 is 2007. The path must agree as well, and its
// slashes keep pack 1 from matching "pack_levels10". A hidden or scrolled-off button is returned
// too, so tapLevel checks onCanvas itself.
SceneNode Scene::levelButton(int pack, int level) const {
    const std::string menu = "/pack_levels" + std::to_string(pack) + "/menu/";
    for (const SceneNode& n : _nodes)
        if (n.isButton() && n.tag() == pack * 1000 + level && n.path.find(menu) != std::string::npos)
            return n;
    return {};
}

GameRun::GameRun(std::string dataDir, std::string workDir, std::string seedSave)
    : _data(std::move(dataDir)), _work(std::move(workDir)), _seed(std::move(seedSave)) {}

void GameRun::wait(double seconds) {
    _script += "wait " + format(seconds) + "\n";
}

void GameRun::frames(int count) {
    _script += "frames " + std::to_string(count) + "\n";
}

void GameRun::tap(Point p) {
    _script += "tap " + format(p.x) + " " + format(p.y) + "\n";
}

void GameRun::key(const std::string& name) {
    _script += "key " + name + "\n";
}

void GameRun::keyDown(const std::string& name) {
    _script += "keydown " + name + "\n";
}

void GameRun::keyUp(const std::string& name) {
    _script += "keyup " + name + "\n";
}

void GameRun::wheel(int notches) {
    _script += "wheel " + std::to_string(notches) + "\n";
}

// The frame between down and up lets the game run once with the pointer held.
void GameRun::press(Point p) {
    _script += "down " + format(p.x) + " " + format(p.y) + "\nframes 1\nup\n";
}

::testing::AssertionResult GameRun::tapButton(const Scene& scene, const std::string& name) {
    // On failure nothing is added to the script.
    std::string why;
    SceneNode found = scene.button(name, &why);
    if (!found) return ::testing::AssertionFailure() << why;
    press(found.centre());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameRun::playFirstLessonToItsWin() {
    // The script so far must already reach a screen that shows "play". One look at the lesson
    // serves four presses; the letters need a new look after "valid". The win itself needs time
    // after the last tap, which the caller adds.
    if (auto tapped = tapButton(look(), "play"); !tapped) return tapped;
    wait(1);
    const Scene lesson = look();
    if (auto tapped = tapButton(lesson, "mut_ins"); !tapped) return tapped;
    frames(2);
    // The cursor buttons stand in place while hidden.
    if (auto tapped = tapHiddenButton(lesson, "down"); !tapped) return tapped;
    frames(5);
    if (auto tapped = tapHiddenButton(lesson, "down"); !tapped) return tapped;
    wait(0.5);
    if (auto tapped = tapHiddenButton(lesson, "valid"); !tapped) return tapped;
    wait(0.5);
    return tapButton(look(), "actg_C");
}

::testing::AssertionResult GameRun::tapHiddenButton(const Scene& scene, const std::string& name) {
    // Visibility is ignored, so the name must be unique among hidden and shown buttons alike.
    const std::vector<SceneNode> buttons =
        scene.all([&](const SceneNode& n) { return n.name() == name && n.isButton(); });
    if (buttons.size() != 1 || !buttons.front().hasBox())
        return ::testing::AssertionFailure() << "no single button \"" << name << "\":" << describe(buttons);
    press(buttons.front().centre());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameRun::tapLevel(const Scene& scene, int pack, int level) {
    SceneNode found = scene.levelButton(pack, level);
    if (!found || !found.onCanvas())
        return ::testing::AssertionFailure() << "the button of level " << level << " of pack " << pack
                                             << (found ? " is not on screen" : " is missing");
    press(found.centre());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameRun::_pressAsBefore(const Scene& scene, const std::string& what,
                                                   const Finder& seen, Finder expected) {
    // `seen` finds the button in the scene at hand, which may come from an earlier, similar
    // screen. `expected` is kept to find it in the snapshot of the moment the press really
    // happens.
    const SceneNode found = seen(scene);
    if (!found || !found.onCanvas()) return ::testing::AssertionFailure() << what << " is not on that screen";
    // _lastSnapshot must be read before anything is added to the script, as it looks at the last
    // line only.
    RememberedPress remembered{_lastSnapshot(), what, std::move(expected), found.centre()};
    // A snapshot kept right here already shows what the press meets.
    if (remembered.snapshot.empty()) {
        // The number of remembered presses grows with each one, so these names never repeat among
        // themselves: "press0", then "press1". The snapshot line must come before the press, or it
        // would show the screen after it.
        remembered.snapshot = "press" + std::to_string(_remembered.size());
        keepScene(remembered.snapshot);
    }
    press(remembered.at);
    _remembered.push_back(std::move(remembered));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameRun::pressAsBefore(const Scene& scene, const std::string& seen,
                                                  const std::string& expected) {
    const std::string name = expected.empty() ? seen : expected;
    // The finders hold copies of the names because the second one runs long after this call, in
    // checkPressesAsBefore.
    return _pressAsBefore(
        scene, "button \"" + name + "\"", [seen](const Scene& s) { return s.button(seen); },
        [name](const Scene& s) { return s.button(name); });
}

::testing::AssertionResult GameRun::pressLevelAsBefore(const Scene& scene, int pack, int level) {
    const Finder find = [pack, level](const Scene& s) { return s.levelButton(pack, level); };
    return _pressAsBefore(scene, "level " + std::to_string(level) + " of pack " + std::to_string(pack), find,
                          find);
}

::testing::AssertionResult GameRun::checkPressesAsBefore() const {
    // Call this after run() and before another look(): every run deletes the snapshots directory,
    // and look() writes no snapshots back. All misses are gathered into one failure.
    std::string wrong;
    for (const RememberedPress& r : _remembered) {
        const Scene scene = snapshot(r.snapshot);
        const SceneNode node = r.find(scene);
        // The box is x, y, width, height, edges included: 10, 20, 30, 8 takes x from 10 to 40 and
        // y from 20 to 28.
        const bool hit = node && node.onCanvas() && r.at.x >= node.box(0) &&
                         r.at.x <= node.box(0) + node.box(2) && r.at.y >= node.box(1) &&
                         r.at.y <= node.box(1) + node.box(3);
        if (!hit)
            wrong += "\n  " + r.what + " was not at " + format(r.at.x) + " " + format(r.at.y) + " (" +
                     r.snapshot + ")";
    }
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "presses missed their buttons:" << wrong;
}

void GameRun::keepScene(const std::string& name) {
    _script += SNAPSHOT_PREFIX + name + ".json\n";
}

std::string GameRun::_lastSnapshot() const {
    // Starts the search before the final newline, to find the one that ends the previous line. In
    // "wait 1\nframes 2\n" that is the newline after "wait 1". A script of one line has none, and
    // the line then starts at 0.
    const size_t start = _script.rfind('\n', _script.size() >= 2 ? _script.size() - 2 : 0);
    const std::string line = _script.substr(start == std::string::npos ? 0 : start + 1);
    if (line.rfind(SNAPSHOT_PREFIX, 0) != 0) return "";
    return line.substr(SNAPSHOT_PREFIX.size(),
                       line.size() - SNAPSHOT_PREFIX.size() - std::string(".json\n").size());
}

// Other lines stay in their order; an empty set drops every snapshot.
std::string GameRun::scriptKeeping(const std::set<std::string>& snapshots) const {
    std::string script;
    std::istringstream lines(_script);
    for (std::string line; std::getline(lines, line);) {
        const bool snapshot = line.rfind(SNAPSHOT_PREFIX, 0) == 0;
        // The 5 is the length of ".json"; getline has already taken the newline that _lastSnapshot
        // has to cut off as well.
        const std::string name =
            snapshot ? line.substr(SNAPSHOT_PREFIX.size(), line.size() - SNAPSHOT_PREFIX.size() - 5) : "";
        if (!snapshot || snapshots.count(name)) script += line + "\n";
    }
    return script;
}

ProcessResult GameRun::_run(const std::string& script) {
    ++_runs;
    std::error_code ec;
    std::filesystem::create_directories(_work, ec);
    // Without this, a replay would start from the progress the previous run saved. It also clears
    // the way for the seed, as the copy does not overwrite existing files.
    std::filesystem::remove_all(saveDir(), ec);
    std::filesystem::remove_all(_work + "/snapshots", ec);
    if (!_seed.empty()) std::filesystem::copy(_seed, saveDir(), std::filesystem::copy_options::recursive, ec);
    writeFile(_work + "/script.txt", script);
    // Relative capture paths land in the work directory, so one script serves several runs.
    // No configuration server: a closed port refuses at once, and the defaults hold on every machine.
    std::vector<std::string> args{"--data",       _data,     "--save-dir", saveDir(),
                                  "--config-url", NO_SERVER, "--script",   "script.txt"};
    if (!_language.empty()) args.insert(args.end(), {"--lang", _language});
    args.insert(args.end(), _extraArgs.begin(), _extraArgs.end());
    return runQuarn(args, _work);
}

// The scene line goes into this run's script only, so _script stays as it was and later steps
// follow on from the same moment.
Scene GameRun::look() {
    // Snapshots cost a whole scene dump each; only the runs that read them write them.
    ProcessResult r = _run(scriptKeeping({}) + "scene look.json\n");
    if (r.exitCode != 0) {
        ADD_FAILURE() << "quarn exited with " << r.exitCode << " on the script:\n" << _script << r.err;
        return Scene();
    }
    return Scene::load(_work + "/look.json");
}

ProcessResult GameRun::run() {
    return _run(_script);
}

Scene GameRun::snapshot(const std::string& name) const {
    return Scene::load(_work + "/snapshots/" + name + ".json");
}

// Reads the save of the latest run, and a look() counts as one. The tool is expected beside the
// game's binary, and its output goes through a file in the work directory.
Json::Value GameRun::saveRecord() const {
    const std::filesystem::path tool = std::filesystem::path(QUARN_BINARY).parent_path() / "quarn-tool";
    const std::string out = _work + "/save.json";
    const std::string command = tool.string() + " save-show " + saveDir() + "/qrn.sav > " + out;
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command;
        return Json::Value();
    }
    return parseJson(readFile(out));
}

// One JSON value per line, in file order; empty lines are skipped.
std::vector<Json::Value> GameRun::analytics(const std::string& backend) const {
    std::vector<Json::Value> lines;
    std::istringstream in(readFile(saveDir() + "/analytics_" + backend + ".jsonl"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(parseJson(line));
    return lines;
}

// An empty result means the variable is unset or its directory has no "levels" in it; tests use
// that to skip.
std::string gameDataDir() {
    const char* data = std::getenv("QUARN_DATA_DIR");
    if (!data || !std::filesystem::exists(std::string(data) + "/levels")) return "";
    return data;
}

// EXPECT, because gtest's ASSERT macros need a function that returns void. Bad text fails the
// test, yet the caller still gets a value and goes on.
Json::Value parseJson(const std::string& text) {
    Json::Value root;
    std::istringstream in(text);
    std::string errors;
    Json::CharReaderBuilder builder;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

} // namespace e2e
