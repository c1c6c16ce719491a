#pragma once

#include "platform/CommandLine.h"
#include "platform/script/Script.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Application;
class Node;
class Surface;
class Texture2D;
} // namespace engine

namespace platform {

// What the program hands the host: the application object, plus optional hooks that tell the
// script runner where the canvas is. Without them the runner takes the frame's only quad as the
// canvas and the scene's child named "main" as the canvas tree.
struct HostedApplication {
    std::unique_ptr<engine::Application> application;
    std::function<engine::Node*()> canvasRoot;
    std::function<engine::Texture2D*()> canvasTexture;
    // The text a node shows, for the scene dump (labels of the engine are known already).
    std::function<std::optional<std::string>(const engine::Node&)> textOf;
    // Headless and scripted runs call it before the launch: it swaps what the application seeds from
    // the time (the particles' generator) for fixed seeds, so that two runs draw the same frames.
    std::function<void()> makeRepeatable;
};

// Builds the application from the command line text it reads itself ("-rWxH -instant").
using ApplicationFactory = std::function<HostedApplication(const std::string& commandLine)>;

// Runs the program: sets up files, textures, audio and a view (window or headless) as the options
// say, launches the application and runs frames until it ends, the window closes, the frame count
// is reached or the script is done. Returns the exit status (0, 1 failure, 2 bad usage or script).
class Host {
  public:
    // The frame time of a window never exceeds this, so a stall does not jump the game ahead.
    static constexpr double MAX_FRAME_TIME = 0.25;

    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    int run(const ApplicationFactory& factory);
    // After a scripted run: the script line a restarted program starts at; 0 without a script.
    int scriptNextLine() const { return _scriptNextLine; }

  private:
    struct State;
    bool _setUpFiles();
    void _setUpLanguage();
    int _runWindow();
    int _runHeadless();
    void _putAway();
    bool _writeScreenshot();
    void _installCaptureWriters();
    bool _captureWindow(engine::Surface& screen);
    void _tearDown();

    HostOptions _options;
    Script _script;
    int _scriptNextLine = 0;
    std::unique_ptr<State> _state;
};

// main(): parses the arguments, prints help or errors, runs a Host.
int runHost(int argc, char** argv, const ApplicationFactory& factory);

} // namespace platform
