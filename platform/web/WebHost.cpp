#include "platform/web/WebHost.h"

#include "engine/core/Log.h"

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLViewFactory.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/Clipboard.h"
#include "engine/io/Device.h"
#include "engine/io/HttpClient.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Event.h"
#include "platform/HostSetup.h"
#include "platform/Restart.h"
#include "platform/script/DirectorScriptHost.h"
#include "platform/script/ScriptRunner.h"
#include "platform/web/WebAudioBackend.h"
#include "platform/web/WebFetchTransport.h"
#include "platform/web/WebView.h"
#include "platform/web/input/WebInput.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

EM_JS(int, quarn_page_width, (), { return Module.quarnPageSize()[0]; });
EM_JS(int, quarn_page_height, (), { return Module.quarnPageSize()[1]; });
// After every frame: the page stores what the frame wrote to /save.
EM_JS(void, quarn_page_frame_done, (), { Module.quarnFrameDone(); });
// The application has launched: the page takes input and scripts from now on.
EM_JS(void, quarn_page_launched, (), { Module.quarnLaunched(); });
EM_JS(void, quarn_page_script_done, (int code, const char* message, int frames, int ended),
      { Module.quarnScriptDone(code, UTF8ToString(message), frames, ended != 0); });
EM_JS(void, quarn_page_open_url, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(void, quarn_page_ended, (const char* note, const char* restart),
      { Module.quarnEnded(UTF8ToString(note), UTF8ToString(restart)); });
// A copied text: the system's share sheet where the browser has one, else the clipboard.
EM_JS(void, quarn_page_share_text, (const char* text), { Module.quarnShareText(UTF8ToString(text)); });

namespace platform {

namespace {

constexpr const char* DATA_DIR = "/data";
constexpr const char* SAVE_DIR = "/save";

struct WebState {
    HostOptions options;
    ApplicationFactory factory;
    Script script; // a scripted run's, kept from the set-up to the launch
    HostedApplication app;
    std::unique_ptr<WebView> view;
    std::unique_ptr<WebPointers> pointers;
    bool launched = false;   // the application's launch has run
    bool live = false;       // sized to the page, on animation frames
    bool background = false; // the page is hidden
    bool ended = false;
    double lastTime = 0;
};

WebState& state() {
    static WebState s;
    return s;
}

bool fixedFrame() {
    engine::Director* director = engine::Director::getInstance();
    if (director->isEnded()) return false;
    director->mainLoop(static_cast<float>(HeadlessView::FRAME_TIME));
    engine::AudioEngine::getInstance()->update(HeadlessView::FRAME_TIME);
    quarn_page_frame_done();
    return !director->isEnded();
}

// The program quit (the back key on the main menu): what the desktop does when it quits.
void endProgram() {
    WebState& s = state();
    if (s.ended) return;
    s.ended = true;
    emscripten_cancel_main_loop();
    if (!s.background && s.app.application) s.app.application->applicationDidEnterBackground();
    engine::AudioEngine::getInstance()->stopAll();
    quarn_page_frame_done();
    // A restart (a new language) reloads the page; a quit leaves the game's own note.
    quarn_page_ended(closingNote().c_str(), pendingRestart().value_or("").c_str());
}

void liveFrame() {
    WebState& s = state();
    double now = emscripten_get_now() / 1000;
    double dt = std::clamp(now - s.lastTime, 0.0, Host::MAX_FRAME_TIME);
    s.lastTime = now;
    engine::Director* director = engine::Director::getInstance();
    if (!director->isEnded()) {
        director->mainLoop(static_cast<float>(dt));
        engine::AudioEngine::getInstance()->update(dt);
        quarn_page_frame_done();
    }
    if (director->isEnded()) endProgram();
}

ScriptResult runScript(const Script& script) {
    WebState& s = state();
    DirectorScriptHost host(*s.view, s.app, fixedFrame);
    ScriptRunner runner(host);
    ScriptResult result = runner.run(script);
    s.lastTime = emscripten_get_now() / 1000;
    return result;
}

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void launchFailed() {
    std::fprintf(stderr, "quarn: the application failed to launch\n");
    quarn_page_script_done(1, "the application failed to launch", 0, 0);
}

void launchStep(void*) {
    WebState& s = state();
    if (!s.app.application || !s.app.application->applicationDidFinishLaunching() || !s.view) {
        launchFailed();
        return;
    }
    engine::Director::getInstance()->setOpenGLView(s.view.get());
    s.launched = true;
    quarn_page_launched();

    if (!s.live) {
        ScriptResult result = runScript(s.script);
        // Like the headless runner: quitting at the end is the last trip to the background.
        if (result.exitCode == 0) endProgram();
        quarn_page_script_done(result.exitCode, result.message.c_str(), result.framesRun,
                               result.programEnded);
        return;
    }
    s.lastTime = emscripten_get_now() / 1000;
    emscripten_set_main_loop(liveFrame, 0, false);
}

void createApplicationStep(void*) {
    WebState& s = state();
    s.app = s.factory(s.options.applicationCommandLine());
    if (!s.live && s.app.makeRepeatable) s.app.makeRepeatable();
    if (!s.app.application) {
        launchFailed();
        return;
    }
    emscripten_async_call(launchStep, nullptr, 0);
}

} // namespace

int runWebHost(int argc, char** argv, const ApplicationFactory& factory) {
    WebState& s = state();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLineResult parsed = parseCommandLine(args);
    if (!parsed.options) {
        std::fprintf(stderr, "quarn: %s\n", engine::printable(parsed.error).c_str());
        quarn_page_script_done(2, parsed.error.c_str(), 0, 0);
        return 2;
    }
    s.options = *parsed.options;
    s.options.dataDir = DATA_DIR;
    s.options.saveDir = SAVE_DIR;
    s.live = s.options.script.empty();

    Script script;
    if (!s.live) {
        std::string source;
        if (!readWholeFile(s.options.script, source)) {
            quarn_page_script_done(2, ("cannot read the script " + s.options.script).c_str(), 0, 0);
            return 2;
        }
        script = parseScript(source);
        if (script.error) {
            quarn_page_script_done(2, script.error->message().c_str(), 0, 0);
            return 2;
        }
    }
    if (!setUpHostFiles(s.options)) return 1;
    setUpHostLanguage(s.options);
    engine::TextureCache::getInstance().setWaitForDecodes(true);
    engine::HttpClient::getInstance()->setTransport(std::make_shared<WebFetchTransport>());
    // A live page hands copied texts to the browser; a scripted one keeps the stand-in's file.
    if (s.live)
        engine::Clipboard::setHook([](const std::string& text) {
            quarn_page_share_text(text.c_str());
            return true;
        });
    // Links open in a new tab; anything but a web address (javascript: and the like) is refused.
    if (s.live)
        engine::Device::setURLHook([](const std::string& url) {
            if (!engine::HttpClient::isAllowedUrl(url)) return false;
            quarn_page_open_url(url.c_str());
            return true;
        });
    // A scripted run is silent, as a headless one is.
    if (s.live)
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<WebAudioBackend>());
    else
        engine::AudioEngine::getInstance()->setBackendKind(engine::AudioEngine::BackendKind::SILENT);

    // A live page's frame is the page (device pixels) unless -r says otherwise; a scripted one keeps
    // the size the application asks for, as the headless runner does.
    engine::setGLViewFactory([&s](const std::string& name, engine::Size size) -> engine::GLView* {
        if (!s.view) {
            if (s.live && !s.options.hasResolution)
                size = engine::Size(static_cast<float>(quarn_page_width()),
                                    static_cast<float>(quarn_page_height()));
            s.view = std::make_unique<WebView>(name, size);
            s.pointers = std::make_unique<WebPointers>(*s.view);
        }
        return s.view.get();
    });
    // The rest of the start runs in tasks of its own: on a first visit the browser compiles each
    // function of the program when it first runs, which makes the whole start one long task.
    s.factory = factory;
    s.script = std::move(script);
    emscripten_async_call(createApplicationStep, nullptr, 0);
    return 0;
}

} // namespace platform

using platform::state;
using platform::WebPointers;

// The page's input, between frames.
extern "C" {

EMSCRIPTEN_KEEPALIVE void quarn_web_pointer(int phase, int pointerId, int isMouse, int button, float x,
                                            float y) {
    auto& s = state();
    if (!s.pointers || s.ended) return;
    s.pointers->handle(static_cast<WebPointers::Phase>(phase), pointerId, isMouse != 0, button, x, y);
}

EMSCRIPTEN_KEEPALIVE void quarn_web_key(const char* key, int pressed) {
    auto& s = state();
    int code = platform::webKeyCode(key);
    if (!s.view || s.ended || code == engine::KeyCode::NONE) return;
    s.view->handleKey(code, pressed != 0);
}

EMSCRIPTEN_KEEPALIVE void quarn_web_resize(int width, int height) {
    auto& s = state();
    if (!s.view || !s.live || s.options.hasResolution || s.ended) return;
    engine::Size current = s.view->getFrameSize();
    if (current.width == static_cast<float>(width) && current.height == static_cast<float>(height)) return;
    s.view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    if (s.app.application) s.app.application->applicationScreenSizeChanged(width, height);
}

// Hidden: the player switched tabs, locked the phone or is closing the page; the game saves then.
EMSCRIPTEN_KEEPALIVE void quarn_web_visibility(int hidden) {
    auto& s = state();
    if (!s.launched || s.ended || (hidden != 0) == s.background) return;
    s.background = hidden != 0;
    if (s.background) {
        s.pointers->cancelAll();
        s.app.application->applicationDidEnterBackground();
        quarn_page_frame_done();
    } else {
        s.app.application->applicationWillEnterForeground();
    }
}

// Runs a script against the running game at fixed frames; returns its exit status (0, 1, 2) and
// tells the page the result as a scripted start does.
EMSCRIPTEN_KEEPALIVE int quarn_web_run_script(const char* text) {
    auto& s = state();
    if (!s.view || s.ended) {
        quarn_page_script_done(2, "the program is not running", 0, 0);
        return 2;
    }
    platform::Script script = platform::parseScript(text);
    if (script.error) {
        quarn_page_script_done(2, script.error->message().c_str(), 0, 0);
        return 2;
    }
    platform::ScriptResult result = platform::runScript(script);
    if (result.programEnded) platform::endProgram();
    quarn_page_script_done(result.exitCode, result.message.c_str(), result.framesRun, result.programEnded);
    return result.exitCode;
}
}
