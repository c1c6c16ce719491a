/*
 * Creates the application and gives the host two callbacks for finding the canvas root and its
 * texture.
 */
#include "game/app/QuarnHost.h"

#include "game/app/Quarn.h"
#include "game/canvas/PixelRenderer.h"

#include "engine/render/RenderTexture.h"

platform::HostedApplication createQuarnApplication(const std::string& commandLine) {
    platform::HostedApplication hosted;
    hosted.application = std::make_unique<Quarn>(commandLine.c_str());
    // Looked up on each call: the renderer appears only during Init, and a resolution change can
    // replace its texture.
    hosted.canvasRoot = []() -> engine::Node* {
        PixelRenderer* canvas = PixelRenderer::Get();
        return canvas ? canvas->GetMain() : nullptr;
    };
    hosted.canvasTexture = []() -> engine::Texture2D* {
        PixelRenderer* canvas = PixelRenderer::Get();
        return canvas && canvas->GetCanvas() ? canvas->GetCanvas()->getTexture() : nullptr;
    };
    return hosted;
}
