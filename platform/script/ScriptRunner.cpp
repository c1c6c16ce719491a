/*
 * Runs parsed commands in order against a host that supplies frames, the view and the scene.
 * Canvas coordinates are mapped through the last frame shown before they become touches. Each
 * command reports an error as text, empty on success, with exit code 1 for a file that could not
 * be written and 2 for the rest. The finger's state, the frame count and the end of the program
 * are kept between commands.
 */
#include "platform/script/ScriptRunner.h"

#include "engine/app/GLView.h"
#include "engine/io/HttpClient.h"
#include "engine/render/Image.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "platform/CanvasPlacement.h"
#include "platform/script/SceneJson.h"

#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// create_directories also returns false when the directory is already there, so its presence is
// tested afterwards instead. A bare file name has no parent and needs nothing made.
bool makeParentDirectory(const std::string& file) {
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    return std::filesystem::is_directory(parent, ec);
}

} // namespace

ScriptResult ScriptRunner::run(const Script& script, int fromLine) {
    ScriptResult result;
    // One bad line keeps the whole script from running, including the good commands before it.
    if (script.error) {
        result.exitCode = 2;
        result.message = script.error->message();
        return result;
    }
    for (const ScriptCommand& cmd : script.commands) {
        if (cmd.line < fromLine) continue;
        if (_ended) break;
        // The command running when the program ends is where a restarted program takes up again.
        result.nextLine = cmd.line;
        int exitCode = 0;
        std::string error = _execute(cmd, exitCode);
        if (!error.empty()) {
            result.exitCode = exitCode;
            result.message = ScriptError{cmd.line, cmd.text, error}.message();
            break;
        }
    }
    // The count is the runner's own and is not reset here, so a second call on the same runner
    // goes on from the first.
    result.framesRun = _framesRun;
    result.programEnded = _ended;
    return result;
}

// The frame in which the program ends is counted too. False means it has ended and a command in
// progress should stop.
bool ScriptRunner::_frames(int count) {
    for (int i = 0; i < count && !_ended; ++i) {
        if (!_host.runFrame()) _ended = true;
        ++_framesRun;
    }
    return !_ended;
}

// Uses the canvas placement of the last frame shown, so at least one frame must have run. On
// failure `out` is unchanged and `error` says which part was lacking.
bool ScriptRunner::_toFrame(float x, float y, engine::Vec2& out, std::string& error) {
    const engine::RenderQueue* frame = _host.lastFrame();
    const engine::QuadCommand* canvas = frame ? findCanvasQuad(*frame, _host.canvasTexture()) : nullptr;
    if (!canvas) {
        error = frame ? "no canvas on screen to aim at" : "nothing on screen yet (run a frame first)";
        return false;
    }
    out = canvasPixelToFrame(*canvas, x, y);
    return true;
}

namespace {
// Frames in a row with no request waiting: a queue sends its next write within one.
constexpr int SETTLE_QUIET_FRAMES = 10;
} // namespace

std::string ScriptRunner::_execute(const ScriptCommand& cmd, int& exitCode) {
    using Kind = ScriptCommand::Kind;
    // The default for errors in the script or in what is on screen. The writers change it to 1
    // once they have something to write and the disk alone can fail.
    exitCode = 2;
    engine::GLView& view = _host.view();
    std::string error;
    engine::Vec2 at;

    switch (cmd.kind) {
    case Kind::FRAMES:
    case Kind::WAIT:
        _frames(cmd.frames);
        return {};
    case Kind::SETTLE: {
        // Game frames go on while the answers travel in real time; a few quiet frames end it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(cmd.frames);
        int quiet = 0;
        while (quiet < SETTLE_QUIET_FRAMES && std::chrono::steady_clock::now() < deadline) {
            _frames(1);
            // One waiting request sets the count back to 0, so the ten quiet frames must come in a
            // row. Reaching the deadline first is not an error; the script simply goes on.
            quiet = engine::HttpClient::getInstance()->getPendingCount() == 0 ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {};
    }
    case Kind::TAP: {
        if (_fingerDown) return "a finger is already down";
        float x = cmd.x1, y = cmd.y1;
        if (!cmd.target.empty()) {
            // Looked up now and not at parse time, because the node's place depends on the scene
            // at this moment.
            std::optional<CanvasPoint> found = _find(cmd.target);
            if (!found) return "no " + cmd.target + " on screen";
            x = found->x;
            y = found->y;
        }
        if (!_toFrame(x, y, at, error)) return error;
        // Press and release arrive with no frame between them, and _fingerDown stays false
        // throughout.
        view.handleTouchesBegin({{FINGER, at}});
        view.handleTouchesEnd({{FINGER, at}});
        return {};
    }
    case Kind::DOWN:
        if (_fingerDown) return "a finger is already down";
        // Aiming comes before the state changes, so a failed "down" leaves no finger pressed.
        if (!_toFrame(cmd.x1, cmd.y1, at, error)) return error;
        _fingerDown = true;
        _fingerAt = at;
        view.handleTouchesBegin({{FINGER, at}});
        return {};
    case Kind::MOVE:
        if (!_fingerDown) return "no finger is down";
        if (!_toFrame(cmd.x1, cmd.y1, at, error)) return error;
        _fingerAt = at;
        view.handleTouchesMove({{FINGER, at}});
        return {};
    case Kind::UP:
        if (!_fingerDown) return "no finger is down";
        _fingerDown = false;
        // "up" has no coordinates, so the finger lifts where the last touch command left it.
        view.handleTouchesEnd({{FINGER, _fingerAt}});
        return {};
    case Kind::DRAG: {
        if (_fingerDown) return "a finger is already down";
        engine::Vec2 to;
        // Both ends are mapped before the touch begins: a failure presses nothing, and the path
        // keeps to one canvas placement even if the canvas moves during the drag.
        if (!_toFrame(cmd.x1, cmd.y1, at, error) || !_toFrame(cmd.x2, cmd.y2, to, error)) return error;
        view.handleTouchesBegin({{FINGER, at}});
        _fingerDown = true;
        _fingerAt = at;
        // One frame passes with the finger at rest before it moves, so a full drag takes
        // cmd.frames + 1 frames.
        if (!_frames(1)) return {};
        for (int i = 1; i <= cmd.frames; ++i) {
            // `t` runs from 1/frames up to 1: with 30 frames, step 15 is halfway and step 30
            // reaches the end point. The parser guarantees at least one step.
            float t = float(i) / float(cmd.frames);
            _fingerAt = at + (to - at) * t;
            view.handleTouchesMove({{FINGER, _fingerAt}});
            if (!_frames(1)) return {};
        }
        _fingerDown = false;
        view.handleTouchesEnd({{FINGER, _fingerAt}});
        return {};
    }
    case Kind::KEY:
        view.handleKey(cmd.key, true);
        view.handleKey(cmd.key, false);
        return {};
    case Kind::KEY_DOWN:
        view.handleKey(cmd.key, true);
        return {};
    case Kind::KEY_UP:
        view.handleKey(cmd.key, false);
        return {};
    case Kind::WHEEL: {
        // Over the middle of the frame, as a mouse resting on the game would be.
        const engine::Size frame = view.getFrameSize();
        engine::EventDispatcher::getDefault()->dispatchMouseScroll(frame.width / 2, frame.height / 2, 0,
                                                                   cmd.notches);
        return {};
    }
    case Kind::SHOT:
        return _writeShot(cmd.file, exitCode);
    case Kind::SCREEN:
        return _writeScreen(cmd.file, exitCode);
    case Kind::SCENE:
        return _writeScene(cmd.file, exitCode);
    }
    // Reached by a kind that no case above handles.
    return "unhandled command";
}

std::string ScriptRunner::_writeShot(const std::string& file, int& exitCode) {
    const engine::RenderQueue* frame = _host.lastFrame();
    // Before the first frame the canvas exists but holds nothing anyone has seen.
    if (!frame) return "nothing on screen yet (run a frame first)";
    const engine::QuadCommand* canvas = findCanvasQuad(*frame, _host.canvasTexture());
    // The texture the last frame drew is preferred; the host's canvas texture stands in when that
    // frame shows no canvas.
    const engine::Texture2D* texture = canvas ? canvas->texture.get() : _host.canvasTexture();
    if (!texture) return "no canvas on screen to capture";
    exitCode = 1;
    if (!makeParentDirectory(file) || !engine::Image::savePng(texture->getTexels(), file))
        return "cannot write " + file;
    return {};
}

// Captures the whole screen as the host renders it, where _writeShot saves the canvas texture
// alone.
std::string ScriptRunner::_writeScreen(const std::string& file, int& exitCode) {
    engine::Surface screen;
    if (!_host.captureScreen(screen) || screen.getWidth() == 0 || screen.getHeight() == 0)
        return "nothing on screen to capture";
    exitCode = 1;
    if (!makeParentDirectory(file) || !engine::Image::savePng(screen, file)) return "cannot write " + file;
    return {};
}

std::optional<CanvasPoint> ScriptRunner::_find(const std::string& target) {
    engine::Node* root = _host.sceneRoot();
    if (!root) return std::nullopt;
    SceneJsonOptions options;
    options.canvasRoot = _host.canvasRoot();
    options.textOf = [this](const engine::Node& node) { return _host.textOf(node); };
    // Builds the same JSON that _writeScene saves, so names read from a saved scene work as tap
    // targets.
    return findShownNode(sceneToJson(*root, options), target);
}

std::string ScriptRunner::_writeScene(const std::string& file, int& exitCode) {
    engine::Node* root = _host.sceneRoot();
    if (!root) return "no scene is running";
    SceneJsonOptions options;
    options.canvasRoot = _host.canvasRoot();
    options.textOf = [this](const engine::Node& node) { return _host.textOf(node); };
    std::string text = sceneToJsonText(*root, options);
    exitCode = 1;
    if (!makeParentDirectory(file)) return "cannot write " + file;
    // Opened after the text is complete, as opening empties an old file. Binary mode keeps the
    // line ends as written.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the test below also catches a write that fails at that point.
    out.close();
    if (!out) return "cannot write " + file;
    return {};
}

} // namespace platform
