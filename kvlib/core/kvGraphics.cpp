/*
 * Caches the screen's frame, safe area, orientation and aspects, and converts between screen
 * coordinates and fractions of the safe area. Install takes the first measurement. Update then
 * compares each frame with the last one recorded and, on a difference, resets the design
 * resolution, calls _Compute and runs the change handler. The viewport conversions read only what
 * _Compute stored, while the centimetre ones ask the view for its DPI on every call.
 */
#include "kvlib/core/kvGraphics.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"

kvGraphics* kvGraphics::_instance = nullptr;

kvGraphics::kvGraphics() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvGraphics::~kvGraphics() {
    if (_instance == this) _instance = nullptr;
}

void kvGraphics::Install() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Recording the frame here means the first Update sees no change and does not run the handler.
    // Without a view this is skipped, and the first Update that finds one normally does the work
    // instead.
    if (view) _Compute(view->getFrameSize(), view->getSafeAreaRect());
    _blankTexture = engine::TextureCache::getInstance().addImage("blank.png");
    if (!_blankTexture) engine::log("could not load blank.png");
}

void kvGraphics::Update(float) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    engine::Size frame;
    engine::Rect safeArea;
    if (_forcedSize.width > 0) {
        frame = _forcedSize;
        // A forced resolution has no insets: the safe area is the whole size, starting at the
        // origin.
        safeArea = engine::Rect({0, 0}, _forcedSize);
    } else {
        frame = view->getFrameSize();
        safeArea = view->getSafeAreaRect();
    }
    // Both are compared because the safe area can change while the frame stays the same.
    if (frame == _lastFrameSize && safeArea == _lastSafeArea) return;
    view->setDesignResolutionSize(frame.width, frame.height, view->getResolutionPolicy());
    _Compute(frame, safeArea);
    // Runs last, so a handler that reads the getters or converts coordinates gets the new values.
    if (_onResolutionChange) _onResolutionChange();
}

void kvGraphics::_Compute(engine::Size frameSize, const engine::Rect& safeArea) {
    _lastFrameSize = frameSize;
    _lastSafeArea = safeArea;
    _fullSize = frameSize;
    _screenSize = safeArea.size;
    _screenOrigin = safeArea.origin;
    // A square screen counts as PORTRAIT, since the width must be strictly greater.
    _orientation = _screenSize.width > _screenSize.height ? LANDSCAPE : PORTRAIT;
    // A zero-size frame (minimised window) must not produce infinities downstream.
    _aspect = _screenSize.height > 0 ? _screenSize.width / _screenSize.height : 1;
    _fullAspect = _fullSize.height > 0 ? _fullSize.width / _fullSize.height : 1;
    engine::log("Screen: %dx%d o:%dx%d (%.2f) %s (FS: %dx%d)", static_cast<int>(_screenSize.width),
                static_cast<int>(_screenSize.height), static_cast<int>(_screenOrigin.x),
                static_cast<int>(_screenOrigin.y), _aspect, _orientation == LANDSCAPE ? "H" : "V",
                static_cast<int>(_fullSize.width), static_cast<int>(_fullSize.height));
}

engine::Size kvGraphics::ViewportToScreen(engine::Size size) const {
    return {size.width * _screenSize.width, size.height * _screenSize.height};
}

engine::Vec2 kvGraphics::ViewportToScreen(engine::Vec2 point) const {
    // Points are shifted by the safe area's origin, sizes are not. With a 1000x500 safe area at
    // (40, 0), the point (0.5, 0.5) gives (540, 250) and the size (0.5, 0.5) gives (500, 250).
    return {point.x * _screenSize.width + _screenOrigin.x, point.y * _screenSize.height + _screenOrigin.y};
}

engine::Rect kvGraphics::ViewportToScreen(const engine::Rect& rect) const {
    return {ViewportToScreen(rect.origin), ViewportToScreen(rect.size)};
}

engine::Size kvGraphics::ScreenToViewport(engine::Size size) const {
    if (_screenSize.empty()) return {0, 0};
    return {size.width / _screenSize.width, size.height / _screenSize.height};
}

engine::Vec2 kvGraphics::ScreenToViewport(engine::Vec2 point) const {
    if (_screenSize.empty()) return {0, 0};
    return {(point.x - _screenOrigin.x) / _screenSize.width, (point.y - _screenOrigin.y) / _screenSize.height};
}

engine::Rect kvGraphics::ScreenToViewport(const engine::Rect& rect) const {
    return {ScreenToViewport(rect.origin), ScreenToViewport(rect.size)};
}

float kvGraphics::_GetDPI() const {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    float dpi = view ? view->getDPI() : 0;
    // A missing view or a DPI of zero or less falls back to the default, so PixelsToCentimeters
    // never divides by zero.
    return dpi > 0 ? dpi : DEFAULT_DPI;
}

// An inch is 2.54 cm: at 254 DPI, 3 cm give 300 pixels.
float kvGraphics::CentimetersToPixels(float cm) const { return cm * _GetDPI() / 2.54f; }

float kvGraphics::PixelsToCentimeters(float px) const { return px / (_GetDPI() / 2.54f); }
