#include "platform/Host.h"

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLViewFactory.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "platform/headless/HeadlessView.h"
#include "platform/script/DirectorScriptHost.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptRunner.h"
#include "platform/sdl/SdlView.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr const char* WINDOW_TITLE = "Quarn";

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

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
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

} // namespace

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
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!_options.dataDir.empty()) files->setResourceRoot(absolutePath(_options.dataDir));
    if (!files->isDirectoryExist(files->getResourceRoot()))
        engine::log("quarn: no data directory at %s", files->getResourceRoot().c_str());

    std::string saveDir = _options.saveDir.empty() ? engine::FileUtils::defaultWritablePath("quarn")
                                                   : absolutePath(_options.saveDir);
    if (!files->createDirectory(saveDir)) {
        std::fprintf(stderr, "quarn: cannot create the save directory %s\n", saveDir.c_str());
        if (!_options.saveDir.empty()) return false;
    }
    files->setWritablePath(saveDir);

    // Textures (and the sheets and fonts read with them) go through the same search paths.
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    textures.setPathResolver(
        [](const std::string& path) { return engine::FileUtils::getInstance()->fullPathForFilename(path); });
    textures.setFileReader([](const std::string& fullPath) {
        return engine::FileUtils::getInstance()->getDataFromFile(fullPath);
    });
    return true;
}

void Host::_setUpLanguage() {
    if (_options.language.empty()) return;
    int code = engine::Device::languageCodeForLocale(_options.language);
    if (code == static_cast<int>(engine::LanguageType::ENGLISH) && _options.language.rfind("en", 0) != 0)
        engine::log("quarn: unknown language \"%s\", using English", _options.language.c_str());
    engine::Device::setLanguageOverride(code);
}

int Host::run(const ApplicationFactory& factory) {
    if (_options.headless && _options.frames < 0 && _options.script.empty()) {
        std::fprintf(stderr, "quarn: --headless needs --frames N or --script FILE\n");
        return 2;
    }
    if (!_options.script.empty()) {
        std::string source;
        if (!readWholeFile(_options.script, source)) {
            std::fprintf(stderr, "quarn: cannot read the script %s\n", _options.script.c_str());
            return 2;
        }
        // The whole script is checked before anything runs.
        _script = parseScript(source);
        if (_script.error) {
            std::fprintf(stderr, "quarn: %s\n", _script.error->message().c_str());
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
    engine::setGLViewFactory([this, &s](const std::string& name, engine::Size size) -> engine::GLView* {
        if (s.view) return s.view;
        if (_options.headless) {
            s.headless = std::make_unique<HeadlessView>(name, size);
            s.view = s.headless.get();
        } else {
            s.window = SdlView::open(WINDOW_TITLE, size, engine::Application::getInstance());
            s.view = s.window.get();
        }
        return s.view;
    });

    s.app = factory(_options.applicationCommandLine());
    if (!s.app.application) {
        std::fprintf(stderr, "quarn: the application could not be created\n");
        return 1;
    }
    bool launched = s.app.application->applicationDidFinishLaunching();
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

    int status = 0;
    if (_options.headless) {
        status = _runHeadless();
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
        if (!view.pollEvents()) break;
        double frameStart = engine::Clock::monotonicSeconds();
        double dt = std::clamp(frameStart - last, 0.0, MAX_FRAME_TIME);
        last = frameStart;
        director->mainLoop(static_cast<float>(dt));
        audio->update(dt);
        ++frames;
        // Nothing moves while minimised: wait longer between looks at the events.
        double interval = view.isMinimised() ? 0.1 : director->getAnimationInterval();
        double spent = engine::Clock::monotonicSeconds() - frameStart;
        if (spent < interval) engine::Clock::sleepFor(interval - spent);
    }
    return 0;
}

int Host::_runHeadless() {
    engine::Director* director = engine::Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    HeadlessView& view = *_state->headless;
    auto frame = [&]() {
        if (director->isEnded() || !view.pollEvents()) return false;
        director->mainLoop(static_cast<float>(HeadlessView::FRAME_TIME));
        audio->update(HeadlessView::FRAME_TIME);
        return !director->isEnded();
    };

    if (!_options.script.empty()) {
        DirectorScriptHost host(view, _state->app, frame);
        ScriptRunner runner(host);
        ScriptResult result = runner.run(_script);
        if (result.exitCode != 0) {
            std::fprintf(stderr, "quarn: %s\n", result.message.c_str());
            return result.exitCode;
        }
        if (result.programEnded) engine::log("quarn: the program ended before the end of the script");
    }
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

bool Host::_writeScreenshot() {
    engine::Surface screen;
    bool captured = false;
    if (_state->headless) {
        screen = _state->headless->screenshot();
        captured = screen.getWidth() > 0 && screen.getHeight() > 0;
    } else if (_state->window) {
        captured = _state->window->capture(engine::Director::getInstance()->getLastFrame(),
                                           clearColorOfDirector(), screen);
    }
    if (!captured) {
        std::fprintf(stderr, "quarn: nothing on screen to write to %s\n", _options.screenshot.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(_options.screenshot).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!engine::Image::savePng(screen, _options.screenshot)) {
        std::fprintf(stderr, "quarn: cannot write %s\n", _options.screenshot.c_str());
        return false;
    }
    return true;
}

void Host::_tearDown() {
    State& s = *_state;
    engine::Director* director = engine::Director::getInstance();
    // The scene goes before the application and the view it may still refer to.
    director->reset();
    director->setOpenGLView(nullptr);
    engine::AudioEngine::getInstance()->stopAll();
    s.app.application.reset();
    engine::setGLViewFactory(nullptr);
    s.view = nullptr;
    s.window.reset();
    s.headless.reset();
}

int runHost(int argc, char** argv, const ApplicationFactory& factory) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLineResult parsed = parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "quarn: %s\n%s", parsed.error.c_str(), usageText("quarn").c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(usageText("quarn").c_str(), stdout);
        return 0;
    }
    int status = 0;
    {
        Host host(*parsed.options);
        status = host.run(factory);
    }
    // The process ends here: let SDL close the audio device and its desktop connections.
    engine::AudioEngine::reset();
    SDL_Quit();
    return status;
}

} // namespace platform
