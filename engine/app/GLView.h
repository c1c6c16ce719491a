#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

#include <string>
#include <vector>

namespace engine {

class RenderQueue;

// How the design resolution maps onto the frame. The game always uses a design size equal to
// the frame (one unit, one pixel), so only the bookkeeping matters here.
enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH };

struct TouchPoint {
    int id = 0;
    Vec2 location; // GL coordinates: bottom-left origin, frame pixels
};

// The window (or its headless stand-in) that the director presents frames to. Back ends feed
// input through the handle* calls, which keep the list of touches down and dispatch the events.
class GLView {
public:
    explicit GLView(std::string name, Size frameSize);
    virtual ~GLView();
    GLView(const GLView&) = delete;
    GLView& operator=(const GLView&) = delete;

    const std::string& getViewName() const { return _name; }

    Size getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(float width, float height);

    // The part of the frame not covered by notches or bars; the whole frame unless insets are set.
    Rect getSafeAreaRect() const;
    void setSafeAreaInsets(float left, float bottom, float right, float top);

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }

    // Dots per inch; 0 when unknown.
    float getDPI() const { return _dpi; }
    void setDPI(float dpi) { _dpi = dpi; }

    // Touches currently down, in the order they went down.
    const std::vector<TouchPoint>& getAllTouches() const { return _touchesDown; }

    // Input from the back end. Points are in GL coordinates (bottom-left origin).
    void handleTouchesBegin(const std::vector<TouchPoint>& touches);
    void handleTouchesMove(const std::vector<TouchPoint>& touches);
    void handleTouchesEnd(const std::vector<TouchPoint>& touches);
    void handleTouchesCancel(const std::vector<TouchPoint>& touches);
    void handleKey(int keyCode, bool pressed);
    // Mouse cursor with y measured from the top of the frame, as mouse events report it.
    void handleMouseMove(float x, float yFromTop);
    void handleMouseDown(float x, float yFromTop, int button);
    void handleMouseUp(float x, float yFromTop, int button);

    // Pumps the back end's input and window events. Returns false when the user closed the window.
    virtual bool pollEvents() = 0;
    // Shows one frame: the queue drawn over the clear colour.
    virtual void present(const RenderQueue& queue, Color4B clearColor) = 0;
    virtual void end() {}

private:
    void _dispatchTouches(int phase, const std::vector<TouchPoint>& touches);

    std::string _name;
    Size _frameSize;
    Size _designSize;
    ResolutionPolicy _policy = ResolutionPolicy::NO_BORDER;
    float _insetLeft = 0, _insetBottom = 0, _insetRight = 0, _insetTop = 0;
    float _dpi = 0;
    std::vector<TouchPoint> _touchesDown;
};

} // namespace engine
