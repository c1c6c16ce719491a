/*
 * Answers a script's questions about the running program from the headless view, the director's
 * scene and the application's callbacks. The callbacks are optional, and each has a fallback here.
 */
#include "platform/script/DirectorScriptHost.h"

#include "engine/app/Director.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessView.h"

namespace platform {

engine::GLView& DirectorScriptHost::view() {
    return _view;
}

const engine::RenderQueue* DirectorScriptHost::lastFrame() {
    // Null until a frame has been presented, which callers take as "nothing on screen yet".
    return _view.getPresentedFrames() > 0 ? &_view.getLastFrame() : nullptr;
}

bool DirectorScriptHost::captureScreen(engine::Surface& out) {
    out = _view.screenshot();
    return out.getWidth() > 0 && out.getHeight() > 0;
}

engine::Node* DirectorScriptHost::sceneRoot() {
    return engine::Director::getInstance()->getRunningScene();
}

engine::Texture2D* DirectorScriptHost::canvasTexture() {
    return _app.canvasTexture ? _app.canvasTexture() : nullptr;
}

engine::Node* DirectorScriptHost::canvasRoot() {
    // Without a callback, the running scene's child named "main" serves as the canvas root.
    if (_app.canvasRoot) return _app.canvasRoot();
    engine::Node* scene = sceneRoot();
    return scene ? scene->getChildByName("main") : nullptr;
}

std::optional<std::string> DirectorScriptHost::textOf(const engine::Node& node) {
    if (_app.textOf) {
        // An empty answer is not final: a label is still asked for its own string.
        if (std::optional<std::string> text = _app.textOf(node)) return text;
    }
    if (const auto* label = dynamic_cast<const engine::Label*>(&node)) return label->getString();
    return std::nullopt;
}

} // namespace platform
