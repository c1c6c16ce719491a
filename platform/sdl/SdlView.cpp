/*
 * Owns the SDL window, its renderer and the presenter, and ties them to the engine's view
 * interface. Events go from SDL's queue through the mapper back into this view and the
 * application; frames go from a render queue through the presenter to the window. open() is the
 * only way to build one, and end() releases everything, after which the calls do nothing or return
 * false. On X11 the code also asks the X server directly, because SDL's idea of the window size
 * can differ from the real one when no window manager runs.
 */
#include "platform/sdl/SdlView.h"

#include "engine/core/Log.h"
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Last: the X headers define short macro names.
#include <SDL_syswm.h>

namespace platform {

namespace {

// Keeps the requested shape but fits the usable part of the screen.
void fitToDisplay(int& width, int& height) {
    SDL_Rect usable;
    // When the usable area cannot be read, the requested size stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    if (width <= usable.w && height <= usable.h) return;
    // The tighter side decides: 2000x1000 on a usable 1000x900 gives min(0.5, 0.9) = 0.5, so
    // 1000x500. The floor of 1 keeps a very thin shape from reaching zero.
    double f = std::min(double(usable.w) / width, double(usable.h) / height);
    width = std::max(1, int(width * f));
    height = std::max(1, int(height * f));
}

} // namespace

// Each step that fails undoes the ones before it, including the video subsystem, whose starts and
// stops SDL counts. Once the view is built, end() takes over that duty.
std::unique_ptr<SdlView> SdlView::open(const std::string& title, engine::Size size,
                                       engine::Application* app) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::log("SDL: no video: %s", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw nowhere: a window nobody sees would run
    // for ever. Only take them when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        engine::log("SDL: no display to open a window on");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    int width = std::max(1, static_cast<int>(size.width));
    int height = std::max(1, static_cast<int>(size.height));
    fitToDisplay(width, height);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        engine::log("SDL: cannot open a window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Software rendering is the fallback where no accelerated renderer can be created.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        engine::log("SDL: cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // On a high-density screen the output has more pixels than the window has coordinates. The
    // window's size is the starting value in case the query fails.
    int pixelWidth = width, pixelHeight = height;
    SDL_GetRendererOutputSize(renderer, &pixelWidth, &pixelHeight);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        engine::log("SDL: window %dx%d (%dx%d pixels), renderer %s", width, height, pixelWidth, pixelHeight,
                    info.name);
    engine::Size frame(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    return std::unique_ptr<SdlView>(new SdlView(title, frame, window, renderer, app));
}

SdlView::SdlView(const std::string& title, engine::Size frameSize, SDL_Window* window, SDL_Renderer* renderer,
                 engine::Application* app)
    : engine::GLView(title, frameSize), _window(window), _renderer(renderer),
      _presenter(std::make_unique<SdlPresenter>(renderer)), _events(*this, app) {
    // Needs the window, renderer and mapper, all set by the initialisers above. The two callbacks
    // below capture `this`, which is sound because the mapper holding them is a member of this
    // view.
    _updatePixelRatio();
    _events.setFullscreenToggle([this] { toggleFullscreen(); });
    _events.setWindowSizeSource([this](int& width, int& height) { return _displayedSize(width, height); });
}

bool SdlView::_fullScreenGrantable() const {
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the query; it uses it to check the
    // structure's layout.
    SDL_VERSION(&info.version);
    if (!_window || !SDL_GetWindowWMInfo(_window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions names its check window on the root.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The lookup does not create the atom, so zero means that no client has ever named it on this
    // display, and thus no such window manager has run.
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // One unit of the property is enough, since only its presence matters and not its value.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          AnyPropertyType, &type, &format, &items, &left, &data);
    if (data) XFree(data);
    // X reports success for a property that does not exist too, with no items, so both conditions
    // are needed.
    return status == Success && items > 0;
}

// Writes width and height only when it succeeds, so the mapper keeps the announced size on false.
bool SdlView::_displayedSize(int& width, int& height) const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!_window || !SDL_GetWindowWMInfo(_window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
    if (attributes.width <= 0 || attributes.height <= 0) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool SdlView::isFullscreen() const {
    // SDL's desktop full-screen flag includes the plain full-screen bit, so either kind of full
    // screen counts.
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool SdlView::toggleFullscreen() {
    if (!_window) return false;
    // The desktop's own mode: no mode switch, the canvas is scaled up again by the resize that follows.
    const Uint32 flags = isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    // On X only a window manager grants it; without one SDL would take the screen's size for the
    // window's while the window keeps its own.
    if (flags && !_fullScreenGrantable()) {
        engine::log("SDL: no window manager to grant full screen; the window stays as it is");
        return false;
    }
    if (SDL_SetWindowFullscreen(_window, flags) != 0) {
        engine::log("SDL: cannot change full screen: %s", SDL_GetError());
        return false;
    }
    engine::log("SDL: %s", flags ? "full screen" : "windowed");
    return true;
}

SdlView::~SdlView() {
    end();
}

void SdlView::end() {
    // A second call stops here, so the destructor may follow an explicit end().
    if (!_window) return;
    // The order matters: the textures belong to the renderer and the renderer to the window, and
    // the video subsystem goes last.
    _presenter.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    _renderer = nullptr;
    _window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlView::_updatePixelRatio() {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    // With a size of zero the last ratio is kept, which also avoids dividing by zero. Otherwise an
    // 800x600 window with a 1600x1200 output gives 2 and 2.
    if (!_outputSize(pw, ph) || ww <= 0 || wh <= 0) return;
    _events.setPixelRatio(float(pw) / float(ww), float(ph) / float(wh));
}

bool SdlView::_outputSize(int& width, int& height) const {
    width = height = 0;
    if (!_renderer || SDL_GetRendererOutputSize(_renderer, &width, &height) != 0) return false;
    return width > 0 && height > 0;
}

bool SdlView::isMinimised() const {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED);
}

bool SdlView::pollEvents() {
    if (!_window) return false;
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The ratio is renewed before the mapper sees the event, because the mapper multiplies the
        // new window size by it; the old ratio could give a wrong frame size.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            _updatePixelRatio();
        // handle() stands first so that it still runs after a quit was seen. The queue is emptied
        // either way, and one false makes the final answer false.
        running = _events.handle(event) && running;
    }
    return running;
}

void SdlView::present(const engine::RenderQueue& queue, engine::Color4B clearColor) {
    int width = 0, height = 0;
    // A minimised window is skipped; there would be nobody to see the frame.
    if (!_window || isMinimised() || !_outputSize(width, height)) return;
    if (_presenter->draw(queue, clearColor, width, height)) SDL_RenderPresent(_renderer);
}

bool SdlView::capture(const engine::RenderQueue& queue, engine::Color4B clearColor, engine::Surface& out) {
    int width = 0, height = 0;
    // There is no minimised check here, unlike in present(). `out` is resized only after drawing
    // has worked, so an earlier failure leaves it as it was.
    if (!_window || !_outputSize(width, height)) return false;
    if (!_presenter->draw(queue, clearColor, width, height)) return false;
    out.resize(width, height);
    // Read before presenting: the back buffer is undefined afterwards.
    bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), width * 4) == 0;
    if (!ok) engine::log("SDL: reading the window back failed: %s", SDL_GetError());
    // The frame is shown even when reading it back failed; the result speaks only for the reading.
    SDL_RenderPresent(_renderer);
    return ok;
}

} // namespace platform
