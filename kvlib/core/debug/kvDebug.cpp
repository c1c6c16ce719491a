/*
 * Runs developer tools inside the game: high-priority keyboard and mouse listeners switch them and
 * feed them, and an overlay draws the open ones over the scene once a frame. OnKey reaches Toggle,
 * which flips flags in _open; Update ages the message and checks the popup under test, and
 * PostUpdate points the overlay and navigator at the current canvas before drawing. Panels share
 * two cursors, _top and _bottom, which each panel moves, so the drawing order is also the stacking
 * order. Install takes over the engine's log sink and Uninstall gives it back along with the
 * listeners and the profiler.
 */
#include "kvlib/core/debug/kvDebug.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayout.h"
#include "kvlib/ui/kvUILayoutable.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/app/DevCapture.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <typeinfo>

kvDebug* kvDebug::_instance = nullptr;

namespace {

constexpr engine::Color4B PANEL{0, 0, 0, 200};
constexpr engine::Color3B TITLE{255, 213, 0};
constexpr engine::Color3B TEXT{230, 230, 230};
constexpr engine::Color3B WARNING{255, 110, 89};
// Node boxes cycle through these by depth.
constexpr engine::Color4B DEPTH_COLORS[] = {
    {255, 64, 64, 255}, {64, 255, 64, 255}, {80, 120, 255, 255}, {255, 255, 64, 255}, {255, 64, 255, 255}};
constexpr engine::Color4B TOUCH_COLOR{0, 255, 255, 255};
constexpr engine::Color4B POPUP_COLOR{255, 160, 0, 255};
constexpr engine::Color4B GRID_COLOR{255, 255, 255, 48};
constexpr engine::Color4B SELECTED_COLOR{255, 255, 0, 255};

// A variable that is set but empty counts as unset, so callers need only test for null. The text
// belongs to the environment and must not be freed.
const char* Getenv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The format must hold exactly one floating-point conversion, since one double is all it gets;
// results past 63 characters are cut.
std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// Names a capture folder by local time with milliseconds added, so two captures within one second
// still get different folders.
std::string Stamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // The _r form fills the caller's struct instead of a static buffer that other code could
    // overwrite.
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    const long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    char out[80];
    std::snprintf(out, sizeof out, "%s-%03ld", buf, ms);
    return out;
}

// What a log line from another source than the engine log starts with.
std::string Prefix(kvDebugLog::Kind kind) {
    return kind == kvDebugLog::ENGINE ? std::string() : std::string(kvDebugLog::KindName(kind)) + ": ";
}

// Splits a line to at most `width` characters a piece, after a space or a slash when there is one.
std::vector<std::string> Wrap(const std::string& line, size_t width, const std::string& indent = "  ") {
    // Each cut must be longer than the indent put before the rest, or the loop would never shorten
    // the line; _Fit sees to this with a width of at least 8.
    std::vector<std::string> pieces;
    std::string rest = line;
    while (width > 0 && rest.size() > width) {
        // Searching from width - 1 lets the space or slash stay at the end of its piece without
        // the piece passing the width.
        size_t cut = rest.find_last_of(" /", width - 1);
        // A break in the first half is ignored, so pieces do not get too short and the indent's
        // own spaces are not taken for one. With a width of 20, a last space at index 14 cuts at
        // 15, but one at index 6 cuts at 20.
        cut = cut == std::string::npos || cut < width / 2 ? width : cut + 1;
        pieces.push_back(rest.substr(0, cut));
        rest = indent + rest.substr(cut);
    }
    pieces.push_back(rest);
    return pieces;
}

} // namespace

// The developer variable must be exactly "1", while any non-empty value of the profile variable is
// enough, as that value is the file to write.
bool kvDebug::IsWanted() {
    const char* dev = Getenv(DEV_VARIABLE);
    return (dev && std::string(dev) == "1") || Getenv(PROFILE_VARIABLE);
}

// typeid on a reference to a polymorphic object gives the class it really is, not kvManager. When
// demangling fails the raw name is used instead.
std::string kvDebug::ClassNameOf(const kvManager& manager) {
    const char* raw = typeid(manager).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : raw;
    // __cxa_demangle allocates its result with malloc, so it is freed here once copied; after a
    // failure the pointer is null and free does nothing.
    std::free(demangled);
    const size_t colon = name.rfind("::");
    // Drops the namespace: "a::b" becomes "b".
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The names stand in the order of the Tool values, so a tool added to the enum needs its entry at
// the same position. Values out of range give "?".
const char* kvDebug::ToolName(Tool tool) {
    static const char* const names[TOOL_COUNT] = {"keys",       "node navigator", "layout editor",
                                                  "profiler",   "debug drawing",  "capture",
                                                  "popup test", "on-screen log"};
    return tool >= 0 && tool < TOOL_COUNT ? names[tool] : "?";
}

// These labels only describe the keys; OnKey works out the real one as function key tool + 1, and
// the two must agree.
const char* kvDebug::ToolKey(Tool tool) {
    static const char* const keys[TOOL_COUNT] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
    return tool >= 0 && tool < TOOL_COUNT ? keys[tool] : "?";
}

kvDebug::kvDebug() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    _profiler.SetExcludedSuffix(" kvDebug");
}

kvDebug::~kvDebug() {
    Uninstall();
    // A later instance replaces the pointer, so an older one being destroyed must leave it alone.
    if (_instance == this) _instance = nullptr;
}

// The sink and the listeners capture this, so the object has to outlive them; the destructor calls
// Uninstall for that reason.
void kvDebug::Install() {
    // Every engine line still goes where it went, and to the on-screen log as well.
    _previousSink = engine::setLogSink([this](const std::string& line) {
        _log.Add(kvDebugLog::ENGINE, line);
        if (_previousSink)
            _previousSink(line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    });
    // The previous sink may itself be empty, so it cannot tell whether ours is in place; this flag
    // does.
    _sinkInstalled = true;

    engine::EventDispatcher* dispatcher = engine::EventDispatcher::getDefault();
    _keys = engine::RefPtr<engine::EventListenerKeyboard>(engine::EventListenerKeyboard::create());
    _keys->onKeyPressed = [this](int key, engine::Event* event) {
        // Only a key that a tool has used is stopped; all others travel on to the game. OnKey runs
        // even when there is no event to stop.
        if (OnKey(key) && event) event->stopPropagation();
    };
    // Before the game's own listeners, so a tool's keys do not also act in the game.
    dispatcher->addEventListenerWithFixedPriority(_keys.get(), -1000000);
    // Mouse events are not stopped by these handlers, so the game's listeners still get them.
    _mouse = engine::RefPtr<engine::EventListenerMouse>(engine::EventListenerMouse::create());
    _mouse->onMouseDown = [this](engine::EventMouse* e) {
        _OnMouse(0, e->getLocation(), e->getMouseButton());
    };
    _mouse->onMouseMove = [this](engine::EventMouse* e) {
        _OnMouse(1, e->getLocation(), e->getMouseButton());
    };
    _mouse->onMouseUp = [this](engine::EventMouse* e) { _OnMouse(2, e->getLocation(), e->getMouseButton()); };
    dispatcher->addEventListenerWithFixedPriority(_mouse.get(), -1000000);

    // Profiling asked for through the environment starts at once, without the profiler panel being
    // opened; Uninstall stops it and reports on the file.
    if (const char* csv = Getenv(PROFILE_VARIABLE)) {
        _profileFile = csv;
        if (_profiler.Start(csv))
            engine::log("kvDebug: writing the profile to %s", csv);
        else
            engine::log("kvDebug: cannot write the profile %s", csv);
    }
    engine::log("kvDebug: developer tools on, F1 lists the keys");
}

// Also run by the destructor, so it may come a second time: the cleared flag and the emptied
// listener pointers keep the sink and listeners from being taken out twice.
void kvDebug::Uninstall() {
    // Read before Stop so that a profiler running without a file logs neither message.
    const bool writing = _profiler.IsWriting();
    const bool written = _profiler.Stop();
    if (writing && written) engine::log("kvDebug: profile written to %s", _profileFile.c_str());
    if (writing && !written) engine::log("kvDebug: cannot write the profile %s", _profileFile.c_str());
    // The sink goes back only after the profile messages, so those still reach the on-screen log.
    if (_sinkInstalled) {
        engine::setLogSink(_previousSink);
        _sinkInstalled = false;
    }
    engine::EventDispatcher* dispatcher = engine::EventDispatcher::getDefault();
    if (_keys) dispatcher->removeEventListener(_keys.get());
    if (_mouse) dispatcher->removeEventListener(_mouse.get());
    _keys = {};
    _mouse = {};
}

// Samples are kept in the order they are added, which is the order NextPopup steps through. The
// function is called each time its sample is shown, so it must be able to open the popup
// repeatedly.
void kvDebug::AddPopupSample(const std::string& name, std::function<void()> open) {
    _popupSamples.push_back({name, std::move(open)});
}

void kvDebug::Note(kvDebugLog::Kind kind, const std::string& text) {
    _log.Tag(kind, text);
}

// Asked anew at each use rather than stored, so a changed canvas is picked up at once. Without a
// source a default canvas comes back, so callers must cope with a null root.
kvDebugCanvas kvDebug::_Canvas() const {
    return _canvasSource ? _canvasSource() : kvDebugCanvas{};
}

// A new message replaces the one on screen and restarts its time, which Update counts down; the
// log keeps them all in order.
void kvDebug::_Message(const std::string& text) {
    _message = text;
    _messageTime = MESSAGE_SECONDS;
    engine::log("kvDebug: %s", text.c_str());
}

// ---- keys and mouse ----

void kvDebug::Toggle(Tool tool) {
    if (tool < 0 || tool >= TOOL_COUNT) return;
    // A capture is a single action, so its flag in _open is never set and nothing stays switched
    // on.
    if (tool == CAPTURE) {
        Capture();
        return;
    }
    _open[tool] = !_open[tool];
    // Closing the panel leaves the profiler running, so its history has no gap when reopened. A
    // profile already started by Install is not started over.
    if (tool == PROFILER && _open[tool] && !_profiler.IsRunning()) _profiler.Start();
    if (tool == POPUP_TEST) {
        // Done on both switches: opening starts from a screen without popups and closing takes the
        // sample away. Popups the game itself had open are closed as well.
        kvUIPopup::ForceCloseAllPopups();
        if (_open[tool]) {
            _popupIndex = 0;
            _OpenPopupSample();
        }
    }
}

// Returns true when a tool used the key. The order of the blocks settles who gets the arrows: with
// the popup test and the layout editor both open, LEFT changes the popup while UP moves the node.
// With the layout editor and the navigator open, all four arrows move the node and H still reaches
// the navigator.
bool kvDebug::OnKey(int key) {
    using engine::KeyCode;
    for (int tool = 0; tool < TOOL_COUNT; ++tool)
        if (key == KeyCode::function(tool + 1)) {
            Toggle(static_cast<Tool>(tool));
            return true;
        }
    if (_open[POPUP_TEST]) {
        if (key == KeyCode::RIGHT || key == KeyCode::letter('N')) {
            NextPopup(1);
            return true;
        }
        if (key == KeyCode::LEFT || key == KeyCode::letter('P')) {
            NextPopup(-1);
            return true;
        }
    }
    if (_open[LAYOUT]) {
        const int dx = key == KeyCode::LEFT ? -1 : key == KeyCode::RIGHT ? 1 : 0;
        // Canvas y grows upwards, hence UP is +1.
        const int dy = key == KeyCode::DOWN ? -1 : key == KeyCode::UP ? 1 : 0;
        if (dx || dy) {
            MoveSelected(dx, dy);
            return true;
        }
        if (key == KeyCode::letter('W')) {
            WriteLayoutChanges();
            return true;
        }
        // The arrows are taken for moving here, so Tab is the way to another node while the editor
        // is open.
        if (key == KeyCode::TAB) {
            _navigator.Sibling(1);
            return true;
        }
    }
    if (_open[NAVIGATOR]) {
        switch (key) {
        case KeyCode::UP:
            _navigator.Sibling(-1);
            return true;
        case KeyCode::DOWN:
            _navigator.Sibling(1);
            return true;
        case KeyCode::LEFT:
            _navigator.Parent();
            return true;
        case KeyCode::RIGHT:
            _navigator.FirstChild();
            return true;
        default:
            break;
        }
        if (key == KeyCode::letter('H')) {
            _navigator.SetShowHidden(!_navigator.GetShowHidden());
            return true;
        }
    }
    return false;
}

// Turns a mouse position into a canvas pixel. With a frame 720 high, origin {40, 0} and scale 3,
// the mouse at {100, 700} has y = 20 from the bottom and lands on pixel {20, 6}.
engine::Vec2 kvDebug::_ScreenToCanvas(engine::Vec2 screen) const {
    const kvDebugCanvas canvas = _Canvas();
    float height = 0;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        height = view->getFrameSize().height;
    const float y = height - screen.y; // mouse y counts from the top
    const float scale = static_cast<float>(std::max(1, canvas.scale));
    // floor rather than a cast, since a cast rounds towards zero: a point just left of or below
    // the canvas must give -1, not pixel 0.
    return {std::floor((screen.x - canvas.origin.x) / scale), std::floor((y - canvas.origin.y) / scale)};
}

// kind is 0 for a press, 1 for a move and 2 for a release, as passed by the listeners in Install.
void kvDebug::_OnMouse(int kind, engine::Vec2 screen, int button) {
    // The right button is the tools' own: the left one stays the game's finger.
    if (!_open[NAVIGATOR] && !_open[LAYOUT]) return;
    const engine::Vec2 at = _ScreenToCanvas(screen);
    if (kind == 0 && button == engine::EventMouse::BUTTON_RIGHT) {
        // The canvas may have changed since the last PostUpdate, so the root is set again before
        // looking for a node under it.
        _navigator.SetRoot(_Canvas().root);
        // A press where no node is found keeps the earlier selection, and with the layout editor
        // open the drag then moves that one.
        if (engine::Node* node = _navigator.NodeAt(at)) _navigator.Select(node);
        _dragging = _open[LAYOUT];
        _dragFrom = at;
    } else if (kind == 1 && _dragging) {
        const int dx = static_cast<int>(at.x - _dragFrom.x), dy = static_cast<int>(at.y - _dragFrom.y);
        if (dx || dy) MoveSelected(dx, dy);
        // The start follows the mouse, so each move passes on only the new distance. Both points
        // are whole canvas pixels, so nothing is lost to rounding on the way.
        _dragFrom = at;
    } else if (kind == 2 && button == engine::EventMouse::BUTTON_RIGHT) {
        _dragging = false;
    }
}

// ---- layout editor ----

void kvDebug::MoveSelected(int dx, int dy) {
    // Brings the navigator up to date with the canvas before its selection is used, since keys and
    // mouse arrive outside PostUpdate.
    _navigator.SetRoot(_Canvas().root);
    engine::Node* node = _navigator.GetSelected();
    if (!node || node == _navigator.GetRoot()) {
        _Message("layout editor: select a node under the canvas root first");
        return;
    }
    // Nodes without a layout can be edited too; for them only the node's own position counts.
    auto* layoutable = dynamic_cast<kvUILayoutable*>(node);
    kvUILayout* layout = layoutable ? layoutable->_GetCurrentLayout() : nullptr;
    // Only a layout in canvas pixels moves by whole pixels; others keep their units.
    if (layout && !layout->Has(kvUILayout::POS_ABSOLUTE)) layout = nullptr;
    // One entry per node and layout name. Later moves find the existing entry, so its `before`
    // stays the position from ahead of the first move.
    auto it = std::find_if(_layoutChanges.begin(), _layoutChanges.end(), [&](const LayoutChange& c) {
        return c.node.get() == node && c.layoutName == (layout ? layout->name : std::string());
    });
    if (it == _layoutChanges.end()) {
        LayoutChange change;
        // The counted reference keeps the node alive, so the change can still be listed and
        // written after the node has left the scene.
        change.node = engine::RefPtr<engine::Node>(node);
        change.path = _navigator.PathOf(node);
        change.type = node->getClassName();
        change.layoutName = layout ? layout->name : std::string();
        // Must be the same kind of position that WriteLayoutChanges prints for this entry: the
        // layout's when there is a name, otherwise the node's.
        change.before = layout ? layout->position : node->getPosition();
        _layoutChanges.push_back(change);
    }
    const engine::Vec2 delta(static_cast<float>(dx), static_cast<float>(dy));
    // The layout carries the move into the written code; the node is moved as well so that it
    // shows without the layout being applied again.
    if (layout) layout->position = layout->position + delta;
    node->setPosition(node->getPosition() + delta);
}

// Writes each change as a line of code to paste, with the old position in a comment above it. The
// list is kept afterwards, so a second write replaces the file with earlier and newer changes
// together. Returns the path, or an empty string when writing failed.
std::string kvDebug::WriteLayoutChanges() {
    const std::string file = engine::FileUtils::getInstance()->getWritablePath() + "layout-changes.txt";
    std::ofstream out(file, std::ios::trunc);
    out << "// Layout changes made with the layout editor, in canvas pixels.\n";
    for (const LayoutChange& c : _layoutChanges) {
        engine::Node* node = c.node.get();
        char buf[512];
        if (!c.layoutName.empty()) {
            // The layout is looked up by name, vertical first and then horizontal, because the
            // entry stores no pointer to it; one that is no longer found is left out of the file.
            auto* layoutable = dynamic_cast<kvUILayoutable*>(node);
            kvUILayout* layout =
                layoutable ? layoutable->_FindLayoutByName(c.layoutName, ORIENTATION_V) : nullptr;
            if (!layout && layoutable) layout = layoutable->_FindLayoutByName(c.layoutName, ORIENTATION_H);
            if (!layout) continue;
            std::snprintf(buf, sizeof buf,
                          "// %s (%s), layout \"%s\": was {%g, %g}\n"
                          "kvUILayout::create(\"%s\", {%g, %g}, {%g, %g}, {%g, %g}, {%g, %g}, 0x%03x, %d);\n",
                          c.path.c_str(), c.type.c_str(), c.layoutName.c_str(), c.before.x, c.before.y,
                          layout->name.c_str(), layout->position.x, layout->position.y, layout->pivot.x,
                          layout->pivot.y, layout->idealSize.width, layout->idealSize.height,
                          layout->maxSize.width, layout->maxSize.height,
                          static_cast<unsigned>(layout->posType), layout->alpha);
        } else {
            std::snprintf(buf, sizeof buf, "// %s (%s): was {%g, %g}\nnode->setPosition(%g, %g);\n",
                          c.path.c_str(), c.type.c_str(), c.before.x, c.before.y, node->getPositionX(),
                          node->getPositionY());
        }
        out << buf;
    }
    // Closed before the test, since buffered text may only reach the disk at this point and a full
    // disk would show no earlier.
    out.close();
    if (!out) {
        _Message("layout editor: cannot write " + file);
        return {};
    }
    _Message("layout editor: " + std::to_string(_layoutChanges.size()) + " change(s) written to " + file);
    return file;
}

// ---- captures ----

namespace {
// Writes beside the name and renames once the writer reports the whole file: a full disk leaves
// no truncated file under the name, and nothing of what failed.
bool WriteWhole(const std::function<bool(const std::string&)>& writer, const std::string& file) {
    // A writer that nobody has set counts as a failed file, so Capture names it in its message.
    if (!writer) return false;
    const std::string part = file + ".part";
    std::error_code ec;
    if (writer(part)) {
        // The part file lies in the same folder, so this is a plain rename on one file system and
        // not a copy.
        std::filesystem::rename(part, file, ec);
        if (!ec) return true;
    }
    // Reached after a failed write and after a failed rename alike. The error code keeps remove
    // from throwing when there is no part file.
    std::filesystem::remove(part, ec);
    return false;
}
} // namespace

// Tries all three files even if one fails. The path is returned only when every file was written;
// after a partial capture the result is empty, though the folder stays with what succeeded.
std::string kvDebug::Capture() {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "captures/" + Stamp() + "/";
    std::error_code ec;
    // An error here needs no check of its own: without the folder the writers fail and their files
    // are listed as not written.
    std::filesystem::create_directories(dir, ec);
    const engine::DevCaptureWriters& writers = engine::devCaptureWriters();
    std::string failed;
    if (!WriteWhole(writers.canvasPng, dir + "canvas.png")) failed += " canvas.png";
    if (!WriteWhole(writers.windowPng, dir + "window.png")) failed += " window.png";
    if (!WriteWhole(writers.sceneJson, dir + "scene.json")) failed += " scene.json";
    // A folder left empty would only say that a capture was tried; removing a full one fails.
    std::filesystem::remove(dir, ec);
    if (failed.empty())
        _Message("capture: " + dir);
    else
        _Message("capture: " + dir + " (not written:" + failed + ")");
    return failed.empty() ? dir : std::string();
}

// ---- popup test ----

void kvDebug::_OpenPopupSample() {
    // Every sample starts its own check, so the frame count and the results of the one before are
    // dropped first.
    _popupFrames = 0;
    _popupOverflows.clear();
    _popupReported = false;
    if (_popupSamples.empty()) {
        _Message("popup test: the game registered no popups");
        return;
    }
    // The empty list has already returned, so this never divides by zero.
    _popupIndex %= _popupSamples.size();
    _popupSamples[_popupIndex].open();
}

void kvDebug::NextPopup(int direction) {
    if (_popupSamples.empty()) return;
    kvUIPopup::ForceCloseAllPopups();
    const long count = static_cast<long>(_popupSamples.size());
    // In C++ the remainder of a negative number is negative, hence the second round. With 3
    // samples, stepping back from 0 gives -1 % 3 = -1, then (-1 + 3) % 3 = 2. The signed cast is
    // needed for -1 to exist at all.
    _popupIndex = static_cast<size_t>(((static_cast<long>(_popupIndex) + direction) % count + count) % count);
    _OpenPopupSample();
}

void kvDebug::_CheckPopupTexts() {
    // Called each frame but does its work once per sample, on frame POPUP_SETTLE_FRAMES after
    // opening, when the popup has had time to take its place.
    if (++_popupFrames < POPUP_SETTLE_FRAMES || _popupReported) return;
    _popupReported = true;
    const kvDebugCanvas canvas = _Canvas();
    for (kvUIPopup* popup : kvUIPopup::GetOpenedPopups()) {
        const engine::Rect world = popup->GetBoundingBox();
        // The popup's pixels, as the canvas shows them.
        const float x0 = std::floor(world.origin.x), y0 = std::floor(world.origin.y);
        // The edges are floored, not the size: an origin of 10.6 with a width of 20.5 spans 10 to
        // 31, whereas flooring the width would end it at 30.
        const float x1 = std::floor(world.origin.x + world.size.width);
        const float y1 = std::floor(world.origin.y + world.size.height);
        std::vector<engine::Node*> stack{popup->GetMainNode()};
        while (!stack.empty()) {
            engine::Node* node = stack.back();
            stack.pop_back();
            // Children are pushed only past this test, so texts under a hidden node are not
            // checked either.
            if (!node || !node->isVisible()) continue;
            for (engine::Node* child : node->getChildren())
                stack.push_back(child);
            auto* label = dynamic_cast<engine::Label*>(node);
            if (!label || label->getString().empty()) continue;
            const engine::Rect box = kvDebugNavigator::CanvasBox(label, canvas.root);
            if (box.size.width <= 0) continue;
            // Text that just touches the popup's edge still counts as inside.
            if (box.origin.x < x0 || box.origin.y < y0 || box.origin.x + box.size.width > x1 ||
                box.origin.y + box.size.height > y1) {
                std::string text = label->getString();
                // Keeps a label of several lines on one row of the log.
                std::replace(text.begin(), text.end(), '\n', ' ');
                const std::string entry = popup->name + " / " + kvDebugNavigator::NameOf(label) + ": " + text;
                _popupOverflows.push_back(entry);
                engine::log("kvDebug: popup test: text past its popup: %s", entry.c_str());
            }
        }
    }
    // Lets the panel tell a check that found nothing wrong from one that had no popup to look at.
    _popupWasOpen = !kvUIPopup::GetOpenedPopups().empty();
    if (_popupOverflows.empty() && !_popupSamples.empty())
        engine::log("kvDebug: popup test: %s: %s", _popupSamples[_popupIndex].name.c_str(),
                    _popupWasOpen ? "every text inside" : "no popup open to check");
}

// ---- frame ----

void kvDebug::Update(float dt) {
    // With no message showing, the time stays at or below zero and clearing the empty text changes
    // nothing.
    if (_messageTime > 0) _messageTime -= dt;
    if (_messageTime <= 0) _message.clear();
    if (_open[POPUP_TEST]) _CheckPopupTexts();
}

void kvDebug::PostUpdate(float) {
    // Runs after the frame's updates so that the boxes and panels show where nodes ended up. Scene
    // and font are handed over every frame, as either may appear late or change.
    kvGame* game = kvGame::Get();
    if (game && game->GetScene()) _overlay.Attach(game->GetScene());
    if (kvLoc* loc = kvLoc::Get(); loc && !loc->GetFonts().empty()) _overlay.SetFont(loc->GetPrimaryFont());
    const kvDebugCanvas canvas = _Canvas();
    // Half the canvas scale, rounded up: scales 1 and 2 give text scale 1, 3 and 4 give 2.
    _overlay.SetTextScale((canvas.scale + 1) / 2);
    _navigator.SetRoot(canvas.root);
    _overlay.Begin();
    _Draw();
    _overlay.End();
}

// Cuts a line to what fits on the screen beside the margin. It comes back whole when it fits, when
// its width measures as zero or when there is no room to compute with.
std::vector<std::string> kvDebug::_Fit(const std::string& line, float margin, const std::string& indent) {
    float screen = 0;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        screen = view->getFrameSize().width;
    const float room = screen - margin, width = _overlay.Measure(line);
    if (width <= room || width <= 0 || room <= 0) return {line};
    // Characters are near enough the same width to cut by their count.
    const size_t count =
        std::max<size_t>(8, static_cast<size_t>(static_cast<float>(line.size()) * room / width));
    // A line of 100 characters measuring 500 with room for 200 is cut at 40. The lower limit of 8
    // keeps the pieces longer than the indent, so Wrap ends.
    return Wrap(line, count, indent);
}

void kvDebug::_Panel(const std::vector<std::string>& given, engine::Color3B color) {
    if (given.empty()) return;
    // Lines wider than the screen go on below, indented; the title stays first.
    std::vector<std::string> lines;
    // The margin of 8 text scales is made up of 4 left of the text, 2 of panel to its right and 2
    // free at the screen's edge.
    for (const std::string& line : given)
        for (std::string& piece : _Fit(line, static_cast<float>(_overlay.GetTextScale()) * 8, "  "))
            lines.push_back(std::move(piece));
    const float line = static_cast<float>(_overlay.LineHeight());
    const float pad = static_cast<float>(_overlay.GetTextScale()) * 2;
    float width = 0;
    float height = line * static_cast<float>(lines.size()) + pad * 2;
    // Stacked down from the top, or up from the bottom while a selected node stands in the upper half.
    const float top = _panelsBelow ? _bottom + height : _top;
    // Text first to learn the width; the panel behind it is drawn at the same place.
    float y = top - pad - line;
    for (size_t i = 0; i < lines.size(); ++i, y -= line)
        width = std::max(width, _overlay.Text(pad * 2, y + static_cast<float>(_overlay.GetTextScale()),
                                              lines[i], i == 0 ? TITLE : color));
    _overlay.Rect(pad, top - height, width + pad * 2, height, PANEL);
    // Moves the cursor past this panel and a gap of one pad. With text scale 2, a line height of
    // 16 and three lines, pad is 4 and height 56, so a _top of 716 becomes 656.
    if (_panelsBelow)
        _bottom = top + pad;
    else
        _top = top - height - pad;
}

void kvDebug::_Draw() {
    float height = 0;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
        height = view->getFrameSize().height;
    // Both cursors start afresh each frame, before anything is drawn that moves them.
    _top = height - static_cast<float>(_overlay.GetTextScale()) * 2;
    _bottom = static_cast<float>(_overlay.GetTextScale()) * 2;
    if (_open[DRAWING]) _DrawBoxes();
    _panelsBelow = false;
    if (_open[NAVIGATOR] || _open[LAYOUT]) {
        engine::Node* node = _navigator.GetSelected();
        if (node && node != _navigator.GetRoot()) {
            const engine::Rect box = kvDebugNavigator::CanvasBox(node, _navigator.GetRoot());
            _CanvasOutline(box, SELECTED_COLOR, static_cast<float>(std::max(1, _overlay.GetTextScale() / 2)));
            // The panels keep off the selection: a node in the canvas's upper half has them below.
            _panelsBelow = box.getMidY() > static_cast<float>(_Canvas().height) / 2;
        }
    }
    if (_open[HELP]) _DrawHelp();
    if (_open[NAVIGATOR]) _DrawNavigator();
    if (_open[LAYOUT]) _DrawLayout();
    if (_open[POPUP_TEST]) _DrawPopupTest();
    if (_open[PROFILER]) _DrawProfiler();
    if (_open[LOG]) _DrawLog();
    if (!_message.empty()) _Panel({"kvDebug", _message}, TEXT);
}

void kvDebug::_DrawHelp() {
    std::vector<std::string> lines{"DEVELOPER TOOLS"};
    for (int tool = 0; tool < TOOL_COUNT; ++tool) {
        std::string line =
            std::string(ToolKey(static_cast<Tool>(tool))) + " " + ToolName(static_cast<Tool>(tool));
        if (tool != CAPTURE && _open[tool]) line += " [on]";
        lines.push_back(line);
    }
    // Written by hand, so these lines must be changed along with the keys in OnKey and the buttons
    // in _OnMouse.
    lines.emplace_back("F2: arrows walk, H hidden");
    lines.emplace_back("F3: arrows move, Tab next, W write");
    lines.emplace_back("F7: right / left next popup");
    lines.emplace_back("right mouse button: pick, drag");
    _Panel(lines, TEXT);
}

void kvDebug::_DrawNavigator() {
    engine::Node* node = _navigator.GetSelected();
    std::vector<std::string> lines{std::string("NODE NAVIGATOR  hidden: ") +
                                   (_navigator.GetShowHidden() ? "shown" : "skipped")};
    if (!node) {
        lines.emplace_back("no canvas");
    } else {
        lines.push_back(_navigator.PathOf(node));
        for (const std::string& line : _navigator.Describe(node))
            lines.push_back(line);
    }
    _Panel(lines, TEXT);
}

void kvDebug::_DrawLayout() {
    std::vector<std::string> lines{"LAYOUT EDITOR  " + std::to_string(_layoutChanges.size()) + " change(s)"};
    engine::Node* node = _navigator.GetSelected();
    auto* layoutable = node ? dynamic_cast<kvUILayoutable*>(node) : nullptr;
    // MoveSelected changes only layouts in pixels. For one in screen units it shifts the node
    // alone, so the figures shown here stay as they were.
    if (kvUILayout* layout = layoutable ? layoutable->_GetCurrentLayout() : nullptr) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "layout \"%s\": %g, %g%s", layout->name.c_str(), layout->position.x,
                      layout->position.y,
                      layout->Has(kvUILayout::POS_ABSOLUTE) ? " (pixels)" : " (screen units)");
        lines.emplace_back(buf);
    } else if (node) {
        lines.push_back(Format("position: %g", node->getPositionX()) +
                        Format(", %g (no layout)", node->getPositionY()));
    }
    for (const LayoutChange& c : _layoutChanges) {
        // Not null and still alive, since the change holds a reference to its node.
        const engine::Node* changed = c.node.get();
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s: %g, %g -> %g, %g", kvDebugNavigator::NameOf(changed).c_str(),
                      c.before.x, c.before.y, changed->getPositionX(), changed->getPositionY());
        lines.emplace_back(buf);
    }
    _Panel(lines, TEXT);
}

void kvDebug::_DrawProfiler() {
    std::vector<std::string> lines;
    lines.push_back("PROFILER  frame " + Format("%.0f us", _profiler.AverageFrameSeconds() * 1e6) +
                    "  allocs " + Format("%.2f", _profiler.AverageAllocations()) + "/frame");
    // The costliest stages, own time averaged over the last seconds.
    std::vector<const kvDebugProfiler::Stage*> stages;
    // Pointers into the profiler's own list, so sorting them leaves that list in its order; they
    // are used only within this call.
    for (const kvDebugProfiler::Stage& s : _profiler.GetStages())
        stages.push_back(&s);
    std::sort(stages.begin(), stages.end(), [](auto* a, auto* b) { return a->average > b->average; });
    for (size_t i = 0; i < stages.size() && i < 12; ++i)
        lines.push_back(Format("%6.0f us ", stages[i]->average * 1e6) + stages[i]->name);
    _Panel(lines, TEXT);

    // The graph: one bar a frame over the last seconds; its top is a round figure above the
    // slowest frame, and the 1/60 s line shows when it fits.
    const auto& history = _profiler.GetHistory();
    // Read after the panel above, because _bottom, where the graph stands, may just have been
    // raised by it.
    const float scale = static_cast<float>(_overlay.GetTextScale());
    const float graphHeight = 40 * scale, barWidth = std::max(1.0f, scale / 2);
    const float width = barWidth * static_cast<float>(kvDebugProfiler::HISTORY);
    const float x = scale * 2, y = _bottom;
    double slowest = 0;
    for (const kvDebugProfiler::Frame& frame : history)
        slowest = std::max(slowest, frame.seconds);
    // Doubles from 100 us until it covers the slowest frame: 5 ms gives 6.4 ms. The scale thus
    // changes in steps and does not shift with every small difference between frames.
    double top = 1e-4;
    while (top < slowest)
        top *= 2;
    const double budget = 1.0 / 60;
    _overlay.Rect(x, y, width, graphHeight, PANEL);
    float bx = x;
    for (const kvDebugProfiler::Frame& frame : history) {
        // At text scale 2 the graph is 80 high, so a 5 ms frame under a top of 6.4 ms gets a bar
        // of 62.5.
        const float h = static_cast<float>(frame.seconds / top) * graphHeight;
        _overlay.Rect(bx, y, barWidth, std::max(1.0f, h),
                      frame.seconds > budget ? engine::Color4B{255, 90, 60, 255}
                                             : engine::Color4B{90, 220, 90, 255});
        bx += barWidth;
    }
    // The 16.7 ms line first fits at a top of 25.6 ms, about 65% of the way up; at 12.8 ms it
    // would lie above the graph.
    if (budget <= top)
        _overlay.Rect(x, y + static_cast<float>(budget / top) * graphHeight, width, 1, {255, 255, 255, 160});
    _overlay.Text(x + scale * 2, y + graphHeight - static_cast<float>(_overlay.LineHeight()),
                  "last 3 s, top " + Format("%.0f us", top * 1e6), TEXT);
    // Raised past the graph so that the log, drawn later, stands above it.
    _bottom = y + graphHeight + scale * 2;
}

// The way back from _ScreenToCanvas, but without turning y over, as the overlay counts from the
// bottom too. With origin {40, 0} and scale 3, a box at {20, 6} of 10 x 5 is drawn at {100, 18} as
// 30 x 15.
void kvDebug::_CanvasOutline(const engine::Rect& box, engine::Color4B color, float thickness) {
    const kvDebugCanvas canvas = _Canvas();
    const float s = static_cast<float>(std::max(1, canvas.scale));
    // Nodes without an area would only leave stray lines.
    if (box.size.width <= 0 || box.size.height <= 0) return;
    _overlay.Outline(canvas.origin.x + box.origin.x * s, canvas.origin.y + box.origin.y * s,
                     box.size.width * s, box.size.height * s, color, thickness);
}

// Starts with the node's children, so the canvas root gets no box. A hidden child is skipped
// together with everything below it.
void kvDebug::_DrawNodeBoxes(engine::Node* node, int depth) {
    for (engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const engine::Rect box = kvDebugNavigator::CanvasBox(child, _navigator.GetRoot());
        // The 5 is the number of entries in DEPTH_COLORS and must change with it, or the index
        // could run past the end.
        _CanvasOutline(box, DEPTH_COLORS[depth % 5]);
        if (engine::MenuItem* item = child->asMenuItem()) {
            // The touch target: the content box grown by the button's margin, as the router tests it.
            float margin = 0;
            // Other menu items have no such margin here, so their touch outline equals their box.
            if (auto* button = dynamic_cast<kvUILayoutableMenuItemSprite*>(item))
                margin = static_cast<float>(button->touchMargin);
            _CanvasOutline({box.origin.x - margin, box.origin.y - margin, box.size.width + 2 * margin,
                            box.size.height + 2 * margin},
                           TOUCH_COLOR);
        }
        _DrawNodeBoxes(child, depth + 1);
    }
}

void kvDebug::_DrawBoxes() {
    const kvDebugCanvas canvas = _Canvas();
    if (!canvas.root) return;
    const float s = static_cast<float>(std::max(1, canvas.scale));
    // The limit is included so that the far edge gets its line when the size is a multiple of
    // GRID. The "8 px" in the panel text below must follow GRID.
    for (int x = 0; x <= canvas.width; x += GRID)
        _overlay.Rect(canvas.origin.x + static_cast<float>(x) * s, canvas.origin.y, 1,
                      static_cast<float>(canvas.height) * s, GRID_COLOR);
    for (int y = 0; y <= canvas.height; y += GRID)
        _overlay.Rect(canvas.origin.x, canvas.origin.y + static_cast<float>(y) * s,
                      static_cast<float>(canvas.width) * s, 1, GRID_COLOR);
    _DrawNodeBoxes(canvas.root, 0);
    std::vector<std::string> lines{"DEBUG DRAWING", "nodes: colour by depth", "touch targets: cyan",
                                   "popups: orange, grid: 8 px"};
    std::vector<const kvUIPopup*> seen;
    for (kvUIPopup* popup : kvUIPopup::GetOpenedPopups()) {
        // The popup's own debug drawing, its node tree in the log, once per popup shown.
        seen.push_back(popup);
        // Compared by address only, never read through, so a popup closed since the last frame
        // does no harm in the old list.
        if (std::find(_popupsDrawn.begin(), _popupsDrawn.end(), popup) == _popupsDrawn.end())
            popup->DebugDraw();
        const engine::Rect world = popup->GetBoundingBox();
        // Floored by its edges as in _CheckPopupTexts, so the outline shows the very box that
        // texts are tested against.
        const engine::Rect box{std::floor(world.origin.x), std::floor(world.origin.y),
                               std::floor(world.origin.x + world.size.width) - std::floor(world.origin.x),
                               std::floor(world.origin.y + world.size.height) - std::floor(world.origin.y)};
        _CanvasOutline(box, POPUP_COLOR, static_cast<float>(std::max(1, _overlay.GetTextScale())));
        char buf[128];
        std::snprintf(buf, sizeof buf, "popup \"%s\": %g, %g, %g x %g", popup->name.c_str(), box.origin.x,
                      box.origin.y, box.size.width, box.size.height);
        lines.emplace_back(buf);
    }
    // Replaced rather than added to: a popup that has closed drops out, and its tree is logged
    // again when it is next shown.
    _popupsDrawn = std::move(seen);
    _Panel(lines, TEXT);
}

void kvDebug::_DrawPopupTest() {
    std::vector<std::string> lines;
    if (_popupSamples.empty()) {
        lines.emplace_back("POPUP TEST  no popups registered");
    } else {
        // Counted from one for the reader, while _popupIndex starts at zero.
        lines.push_back("POPUP TEST " + std::to_string(_popupIndex + 1) + "/" +
                        std::to_string(_popupSamples.size()) + ": " + _popupSamples[_popupIndex].name);
        if (!_popupReported)
            lines.emplace_back("checking the texts...");
        else if (!_popupWasOpen)
            lines.emplace_back("no popup open to check");
        else if (_popupOverflows.empty())
            lines.emplace_back("every text inside its popup");
    }
    _Panel(lines, TEXT);
    // A panel of its own, because _Panel gives all lines below the title one colour and these need
    // the warning one.
    if (!_popupOverflows.empty()) {
        std::vector<std::string> past{"TEXT PAST ITS POPUP"};
        past.insert(past.end(), _popupOverflows.begin(), _popupOverflows.end());
        _Panel(past, WARNING);
    }
}

void kvDebug::_DrawLog() {
    std::vector<kvDebugLog::Line> lines;
    // The prefix is measured into the margin because it is drawn before every piece, which is also
    // why continued pieces need no indent.
    for (const kvDebugLog::Line& line : _log.Last(LOG_LINES))
        for (std::string& piece :
             _Fit(line.text,
                  static_cast<float>(_overlay.GetTextScale()) * 8 + _overlay.Measure(Prefix(line.kind)), ""))
            lines.push_back({line.kind, std::move(piece)});
    // The last rows, whatever the lines were cut into.
    if (lines.size() > LOG_LINES) lines.erase(lines.begin(), lines.end() - LOG_LINES);
    const float line = static_cast<float>(_overlay.LineHeight());
    const float scale = static_cast<float>(_overlay.GetTextScale());
    // One row more than the lines for the title, plus 2 scales of padding below and 2 above.
    const float height = line * static_cast<float>(lines.size() + 1) + scale * 4;
    float width = 0;
    float y = _bottom + scale * 2;
    // Goes from the newest line upwards, so the newest is at the bottom and y ends where the title
    // belongs.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it, y += line) {
        const engine::Color3B color = it->kind == kvDebugLog::ENGINE    ? TEXT
                                      : it->kind == kvDebugLog::CONSOLE ? engine::Color3B{120, 220, 255}
                                      : it->kind == kvDebugLog::BRIDGE  ? engine::Color3B{255, 213, 0}
                                                                        : engine::Color3B{150, 255, 150};
        width = std::max(width, _overlay.Text(scale * 4, y, Prefix(it->kind) + it->text, color));
    }
    width = std::max(width, _overlay.Text(scale * 4, y, "ON-SCREEN LOG", TITLE));
    // Comes after the texts, since only they tell the width.
    _overlay.Rect(scale * 2, _bottom, width + scale * 4, height, PANEL);
    _bottom += height + scale * 2;
}
