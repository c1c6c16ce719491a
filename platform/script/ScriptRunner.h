#pragma once

#include "platform/script/SceneFind.h"
#include "platform/script/Script.h"

#include "engine/core/Geometry.h"

#include <optional>
#include <string>

namespace engine {
class GLView;
class Node;
class RenderQueue;
class Surface;
class Texture2D;
} // namespace engine

namespace platform {

// What a script drives: a view to feed input to, frames to run, and things to capture.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    virtual engine::GLView& view() = 0;
    // Runs one frame of SCRIPT_FRAME_TIME. False once the program has ended (the script stops).
    virtual bool runFrame() = 0;
    // The frame on screen; null before the first one.
    virtual const engine::RenderQueue* lastFrame() = 0;
    // The whole frame as the screen shows it.
    virtual bool captureScreen(engine::Surface& out) = 0;
    // The running scene; null when none.
    virtual engine::Node* sceneRoot() = 0;
    // The canvas when the program names it; null: the frame's only quad, when it shows a whole texture.
    virtual engine::Texture2D* canvasTexture() { return nullptr; }
    // The root of the tree drawn into the canvas, for the boxes of "scene"; null: none.
    virtual engine::Node* canvasRoot() { return nullptr; }
    // The text a node shows, for "scene" (labels).
    virtual std::optional<std::string> textOf(const engine::Node&) { return std::nullopt; }
};

struct ScriptResult {
    int exitCode = 0;    // 0 done, 1 a capture file could not be written, 2 a bad line
    std::string message; // empty when done
    int framesRun = 0;
    bool programEnded = false; // the program quit before the script's end
    // After a quit: the line of the command that was running (a restarted program runs it again).
    int nextLine = 0;
};

// Runs parsed scripts against a host. Input commands take effect at once, between frames, as a
// window's events do; time passes only in "frames", "wait" and "drag".
class ScriptRunner {
  public:
    static constexpr int FINGER = 0;

    explicit ScriptRunner(ScriptHost& host) : _host(host) {}

    // Commands on lines before `fromLine` are skipped (a script resumed after a restart).
    ScriptResult run(const Script& script, int fromLine = 0);

  private:
    // Returns an error text, empty when the command went well; sets `exitCode` for errors.
    std::string _execute(const ScriptCommand& cmd, int& exitCode);
    bool _frames(int count);
    bool _toFrame(float x, float y, engine::Vec2& out, std::string& error);
    // Missing things to capture are bad lines (2); files that cannot be written fail with 1.
    std::string _writeShot(const std::string& file, int& exitCode);
    std::string _writeScreen(const std::string& file, int& exitCode);
    std::string _writeScene(const std::string& file, int& exitCode);
    // Where a "tap @PATH" lands in the scene now.
    std::optional<CanvasPoint> _find(const std::string& target);

    ScriptHost& _host;
    bool _fingerDown = false;
    engine::Vec2 _fingerAt;
    bool _ended = false;
    int _framesRun = 0;
};

} // namespace platform
