#pragma once

#include "main/demo/DemoAssets.h"

#include "engine/app/Application.h"
#include "engine/core/Geometry.h"
#include "platform/Host.h"

#include <string>

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class Label;
class Node;
class ProgressTimer;
class RenderTexture;
class Scene;
class Sprite;
} // namespace engine

namespace demo {

// Shows the engine at work until the game exists: sprites from a sheet, a label, a nine-slice
// panel, a progress bar and an eased action sequence, all drawn into the 128 x 192 canvas, which is
// shown at a whole scale. Tapping the button counts taps; the back key quits.
class DemoApplication : public engine::Application {
  public:
    // Reads "-rWxH" from the command line like the game does (400 x 800 without it).
    explicit DemoApplication(const std::string& commandLine);
    ~DemoApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;

    engine::Size getDefaultResolution() const { return _defaultResolution; }
    engine::Node* getCanvasRoot() const { return _main; }
    engine::RenderTexture* getCanvas() const { return _canvas; }
    int getTaps() const { return _taps; }

    // The size "-r" asks for, or 400 x 800; unreadable numbers count as 100.
    static engine::Size resolutionFromCommandLine(const std::string& commandLine);

  private:
    void _buildCanvasTree();
    void _placeCanvas();
    void _update(float dt);
    void _renderCanvas();
    void _touchEnded(engine::Vec2 framePoint);
    void _setTapText();

    engine::Size _defaultResolution;
    DemoAssets _assets;
    engine::Scene* _scene = nullptr; // retained
    engine::RenderTexture* _canvas = nullptr;
    engine::Node* _main = nullptr;
    engine::Sprite* _button = nullptr;
    engine::Label* _tapLabel = nullptr;
    engine::ProgressTimer* _bar = nullptr;
    engine::EventListenerTouchAllAtOnce* _touches = nullptr;
    engine::EventListenerKeyboard* _keys = nullptr;
    float _elapsed = 0;
    int _taps = 0;
};

// The host's factory for the demo.
platform::HostedApplication createDemoApplication(const std::string& commandLine);

} // namespace demo
