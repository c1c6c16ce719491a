/*
 * Takes the program from its command line to its exit status. runHost parses the arguments and
 * lets one Host run inside its own scope, so that teardown is finished before audio and SDL shut
 * down and before a requested restart replaces the process. Host::run prepares files, language and
 * view creation, launches the application, then enters the window loop or the headless loop, which
 * both drive the engine's Director and AudioEngine singletons. State owns the application and its
 * view, and _tearDown releases them in a fixed order.
 */
#include "platform/Host.h"

#include "engine/app/Application.h"
#include "engine/app/DevCapture.h"
#include "engine/app/Director.h"
#include "engine/app/GLViewFactory.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameStages.h"
#include "engine/core/Log.h"
#include "engine/io/AudioEngine.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "platform/CanvasPlacement.h"
#include "platform/HostSetup.h"
#include "platform/Restart.h"
#include "platform/headless/HeadlessView.h"
#include "platform/script/DirectorScriptHost.h"
#include "platform/script/SceneJson.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptRunner.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlView.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace platform {

namespace {

constexpr const char* WINDOW_TITLE = "Quarn";

// An empty file succeeds with empty text. After the loop, ferror tells a read error from the end
// of the file; on such an error `out` may hold the part already read.
bool readWholeFile(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

engine::Color4B clearColorOfDirector() {
    engine::Color4F c = engine::Director::getInstance()->getClearColor();
    // Clamping first keeps the result within a byte, and adding 0.5 rounds to the nearest: 0.5
    // gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// The same program, in place of this process; returns only when that failed.
int startAgain(const char* programName, const std::vector<std::string>& args) {
    // These pointers borrow the text of `args` and `programName`, which must stay alive until
    // execv; a null pointer has to end the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programName));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // A successful execv discards this process's stdio buffers, so output still waiting in them is
    // written first.
    std::fflush(nullptr);
    execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "quarn: could not start again (%s); the new language applies at the next start\n",
                 std::strerror(errno));
    return 0;
}

} // namespace

// At most one of `window` and `headless` is set, by the view factory in run(); `view` borrows that
// object and stays null until the application asks for a view.
struct Host::State {
    HostedApplication app;
    std::unique_ptr<SdlView> window;
    std::unique_ptr<HeadlessView> headless;
    engine::GLView* view = nullptr;
};

Host::Host(HostOptions options) : _options(std::move(options)), _state(std::make_unique<State>()) {}

Host::~Host() {
    _tearDown();
}

bool Host::_setUpFiles() {
    return setUpHostFiles(_options);
}

void Host::_setUpLanguage() {
    setUpHostLanguage(_options);
}

int Host::run(const ApplicationFactory& factory) {
    // A headless run with neither would have no frames to run, as _runHeadless counts up to
    // `frames`. --frames 0 passes, since only a negative count means not given.
    if (_options.headless && _options.frames < 0 && _options.script.empty()) {
        std::fprintf(stderr, "quarn: --headless needs --frames N or --script FILE\n");
        return 2;
    }
    if (!_options.script.empty()) {
        std::string source;
        if (!readWholeFile(_options.script, source)) {
            std::fprintf(stderr, "quarn: cannot read the script %s\n",
                         engine::printable(_options.script).c_str());
            return 2;
        }
        // The whole script is checked before anything runs.
        _script = parseScript(source);
        if (_script.error) {
            std::fprintf(stderr, "quarn: %s\n", engine::printable(_script.error->message()).c_str());
            return 2;
        }
    }
    if (!_setUpFiles()) return 1;
    _setUpLanguage();
    // Headless frames outrun the texture worker; waiting for it keeps every run frame for frame.
    engine::TextureCache::getInstance().setWaitForDecodes(_options.headless);
    engine::AudioEngine::getInstance()->setBackendKind(_options.headless
                                                           ? engine::AudioEngine::BackendKind::SILENT
                                                           : engine::AudioEngine::BackendKind::AUTO);

    // The application asks for its view when it launches, with its own default size.
    State& s = *_state;
    // Repeated requests get the same view. The lambda refers to this Host, so _tearDown removes
    // it. If no window opens, `view` stays null, which is reported after the launch.
    engine::setGLViewFactory([this, &s](const std::string& name, engine::Size size) -> engine::GLView* {
        if (s.view) return s.view;
        if (_options.headless) {
            s.headless = std::make_unique<HeadlessView>(name, size);
            s.view = s.headless.get();
        } else {
            s.window = SdlView::open(WINDOW_TITLE, size, engine::Application::getInstance());
            s.view = s.window.get();
            if (s.window) installSdlClipboard();
        }
        return s.view;
    });

    // The developer tools read these when the application installs its services.
    if (_options.dev) setenv("QUARN_DEV", "1", 1);
    if (!_options.profile.empty()) setenv("QUARN_PROFILE", absolutePath(_options.profile).c_str(), 1);
    s.app = factory(_options.applicationCommandLine());
    if (!s.app.application) {
        std::fprintf(stderr, "quarn: the application could not be created\n");
        return 1;
    }
    if (_options.headless && s.app.makeRepeatable) s.app.makeRepeatable();
    bool launched = s.app.application->applicationDidFinishLaunching();
    // The view is checked before `launched`, so a window that did not open is named as the cause
    // even when the launch reported failure too.
    if (!s.view) {
        std::fprintf(stderr, "quarn: %s\n",
                     _options.headless ? "the application asked for no view"
                                       : "cannot open a window (try --headless)");
        return 1;
    }
    if (!launched) {
        std::fprintf(stderr, "quarn: the application failed to launch\n");
        return 1;
    }
    engine::Director::getInstance()->setOpenGLView(s.view);
    _installCaptureWriters();

    int status = 0;
    if (_options.headless) {
        status = _runHeadless();
        // A failed script skips both the save in _putAway and the screenshot; the destructor still
        // tears everything down.
        if (status != 0) return status;
    } else {
        status = _runWindow();
    }
    _putAway();
    if (!_options.screenshot.empty() && !_writeScreenshot()) return 1;
    return status;
}

int Host::_runWindow() {
    engine::Director* director = engine::Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    SdlView& view = *_state->window;
    double last = engine::Clock::monotonicSeconds();
    int frames = 0;
    while (!director->isEnded() && (_options.frames < 0 || frames < _options.frames)) {
        {
            engine::FrameStage stage("input");
            if (!view.pollEvents()) break;
        }
        double frameStart = engine::Clock::monotonicSeconds();
        // The step runs from one frame's start to the next, so it includes the sleep below. After
        // a stall of 2 s the game advances by 0.25 s and the rest is dropped.
        double dt = std::clamp(frameStart - last, 0.0, MAX_FRAME_TIME);
        last = frameStart;
        director->mainLoop(static_cast<float>(dt));
        audio->update(dt);
        ++frames;
        // Nothing moves while minimised: wait longer between looks at the events.
        double interval = view.isMinimised() ? 0.1 : director->getAnimationInterval();
        double spent = engine::Clock::monotonicSeconds() - frameStart;
        // Only the remainder is slept: with an interval of 0.016 s and 0.005 s spent, 0.011 s. A
        // frame that overran goes straight on.
        if (spent < interval) engine::Clock::sleepFor(interval - spent);
    }
    return 0;
}

int Host::_runHeadless() {
    engine::Director* director = engine::Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    HeadlessView& view = *_state->headless;
    // Serves the script host and the closing loop alike. The fixed step, in place of the clock,
    // gives each run the same timing; false means that no further frame should follow, also when
    // this very frame ended the director.
    auto frame = [&]() {
        if (director->isEnded()) return false;
        {
            engine::FrameStage stage("input");
            if (!view.pollEvents()) return false;
        }
        director->mainLoop(static_cast<float>(HeadlessView::FRAME_TIME));
        audio->update(HeadlessView::FRAME_TIME);
        return !director->isEnded();
    };

    if (!_options.script.empty()) {
        DirectorScriptHost host(view, _state->app, frame);
        ScriptRunner runner(host);
        ScriptResult result = runner.run(_script, _options.scriptFrom);
        // A restart takes up the command the program ended in; after the whole script (in the
        // frames that follow it) nothing of it is run again.
        _scriptNextLine = result.programEnded
                              ? result.nextLine
                              : (_script.commands.empty() ? 1 : _script.commands.back().line + 1);
        if (result.exitCode != 0) {
            std::fprintf(stderr, "quarn: %s\n", engine::printable(result.message).c_str());
            return result.exitCode;
        }
        if (result.programEnded) engine::log("quarn: the program ended before the end of the script");
    }
    // These frames come on top of the script's: --frames 10 runs up to ten more after it. With the
    // default of -1 the loop is skipped.
    for (int i = 0; i < _options.frames; ++i)
        if (!frame()) break;
    return 0;
}

// Quitting is the last trip to the background a phone would make: the application saves what
// it keeps for then (progress, settings, play time) before it is torn down.
void Host::_putAway() {
    State& s = *_state;
    if (!s.app.application) return;
    if (s.window && s.window->isInBackground()) return;
    s.app.application->applicationDidEnterBackground();
}

// The developer tools' capture key writes through these what the script commands write.
void Host::_installCaptureWriters() {
    State& s = *_state;
    engine::DevCaptureWriters& writers = engine::devCaptureWriters();
    writers.canvasPng = [&s](const std::string& file) {
        const engine::RenderQueue& frame = engine::Director::getInstance()->getLastFrame();
        // The application's texture helps to find the quad and is also the fallback when no quad
        // is found; with neither, the writer returns false.
        engine::Texture2D* named = s.app.canvasTexture ? s.app.canvasTexture() : nullptr;
        const engine::QuadCommand* canvas = findCanvasQuad(frame, named);
        const engine::Texture2D* texture = canvas ? canvas->texture.get() : named;
        return texture && engine::Image::savePng(texture->getTexels(), file);
    };
    writers.windowPng = [this](const std::string& file) {
        engine::Surface screen;
        if (!_captureWindow(screen)) return false;
        return engine::Image::savePng(screen, file);
    };
    writers.sceneJson = [&s](const std::string& file) {
        engine::Node* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return false;
        SceneJsonOptions options;
        options.canvasRoot = s.app.canvasRoot ? s.app.canvasRoot() : scene->getChildByName("main");
        options.textOf = [&s](const engine::Node& node) -> std::optional<std::string> {
            // The application's hook has the first say; if it is missing or gives nothing, an
            // engine label supplies its string, and other nodes have no text.
            if (s.app.textOf)
                if (std::optional<std::string> text = s.app.textOf(node)) return text;
            if (const auto* label = dynamic_cast<const engine::Label*>(&node)) return label->getString();
            return std::nullopt;
        };
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << sceneToJsonText(*scene, options);
        // Closing flushes the buffered text, so a late write error, such as a full disk, shows in
        // the stream state tested next.
        out.close();
        return static_cast<bool>(out);
    };
}

bool Host::_captureWindow(engine::Surface& screen) {
    if (_state->headless) {
        screen = _state->headless->screenshot();
        return screen.getWidth() > 0 && screen.getHeight() > 0;
    }
    if (_state->window)
        return _state->window->capture(engine::Director::getInstance()->getLastFrame(),
                                       clearColorOfDirector(), screen);
    return false;
}

bool Host::_writeScreenshot() {
    engine::Surface screen;
    if (!_captureWindow(screen)) {
        std::fprintf(stderr, "quarn: nothing on screen to write to %s\n",
                     engine::printable(_options.screenshot).c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(_options.screenshot).parent_path();
    // A bare name such as shot.png has no parent and needs no directory; for out/a/shot.png both
    // levels are made. `ec` is not read, because a directory still missing makes savePng fail just
    // below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!engine::Image::savePng(screen, _options.screenshot)) {
        std::fprintf(stderr, "quarn: cannot write %s\n", engine::printable(_options.screenshot).c_str());
        return false;
    }
    return true;
}

// Also runs after each early return of run(), so members may never have been filled. The capture
// writers go first because they refer to this Host and its state.
void Host::_tearDown() {
    State& s = *_state;
    engine::devCaptureWriters() = {};
    engine::Director* director = engine::Director::getInstance();
    // The scene goes before the application and the view it may still refer to.
    director->reset();
    director->setOpenGLView(nullptr);
    engine::AudioEngine::getInstance()->stopAll();
    s.app.application.reset();
    engine::setGLViewFactory(nullptr);
    // The borrowed pointer is cleared before the object it points to is released.
    s.view = nullptr;
    s.window.reset();
    s.headless.reset();
}

int runHost(int argc, char** argv, const ApplicationFactory& factory) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLineResult parsed = parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "quarn: %s\n%s", engine::printable(parsed.error).c_str(),
                     usageText("quarn").c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(usageText("quarn").c_str(), stdout);
        return 0;
    }
    int status = 0;
    int scriptFrom = 0;
    {
        Host host(*parsed.options);
        status = host.run(factory);
        scriptFrom = host.scriptNextLine();
    }
    // The process ends here: let SDL close the audio device and its desktop connections.
    engine::AudioEngine::reset();
    SDL_Quit();
    // The request is kept outside Host, so it survives the teardown. A run with a non-zero status
    // is not restarted and returns that status instead.
    if (std::optional<std::string> language = pendingRestart(); language && status == 0)
        return startAgain(argc > 0 ? argv[0] : "quarn", restartArguments(args, *language, scriptFrom));
    return status;
}

} // namespace platform
