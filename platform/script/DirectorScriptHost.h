#pragma once

#include "platform/Host.h"
#include "platform/script/ScriptRunner.h"

#include <functional>

namespace platform {

class HeadlessView;

// The script host of a real run: the director's scene on a headless view.
class DirectorScriptHost : public ScriptHost {
  public:
    // `runFrame` runs one frame of the program and says whether it goes on.
    DirectorScriptHost(HeadlessView& view, const HostedApplication& app, std::function<bool()> runFrame)
        : _view(view), _app(app), _runFrame(std::move(runFrame)) {}

    engine::GLView& view() override;
    bool runFrame() override { return _runFrame(); }
    const engine::RenderQueue* lastFrame() override;
    bool captureScreen(engine::Surface& out) override;
    engine::Node* sceneRoot() override;
    engine::Texture2D* canvasTexture() override;
    engine::Node* canvasRoot() override;
    std::optional<std::string> textOf(const engine::Node& node) override;

  private:
    HeadlessView& _view;
    const HostedApplication& _app;
    std::function<bool()> _runFrame;
};

} // namespace platform
