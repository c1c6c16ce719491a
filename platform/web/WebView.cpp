#include "platform/web/WebView.h"

#include "engine/render/Texture2D.h"
#include "platform/CanvasPlacement.h"

#include <emscripten/emscripten.h>

#include <cmath>

// The page's quarnShow(memory, pixels, width, height, scale, left, bottom, frameWidth, frameHeight,
// background): the picture is width x height RGBA pixels at byte `pixels` of the program's memory
// (HEAPU8), where the page reads it; nothing is made for it each frame.
EM_JS(void, quarn_page_show,
      (const uint8_t* pixels, int width, int height, int scale, int left, int bottom, int frameWidth,
       int frameHeight, uint32_t background),
      {
          if (Module.quarnShow)
              Module.quarnShow(HEAPU8, pixels, width, height, scale, left, bottom, frameWidth, frameHeight,
                               background);
      });

namespace platform {

void WebView::present(const engine::RenderQueue& queue, engine::Color4B clearColor) {
    HeadlessView::present(queue, clearColor);
    engine::Size size = getFrameSize();
    int frameWidth = static_cast<int>(std::floor(size.width)),
        frameHeight = static_cast<int>(std::floor(size.height));
    uint32_t background = uint32_t(clearColor.r) << 24 | uint32_t(clearColor.g) << 16 |
                          uint32_t(clearColor.b) << 8 | clearColor.a;
    if (std::optional<CanvasPlacement> canvas = soleCanvasOf(getLastFrame())) {
        const engine::Surface& texels = canvas->texture->getTexels();
        quarn_page_show(texels.bytes(), texels.getWidth(), texels.getHeight(), canvas->scale, canvas->left,
                        canvas->bottom, frameWidth, frameHeight, background);
        return;
    }
    _full = screenshot();
    if (_full.getWidth() > 0 && _full.getHeight() > 0)
        quarn_page_show(_full.bytes(), _full.getWidth(), _full.getHeight(), 1, 0, 0, frameWidth, frameHeight,
                        background);
}

} // namespace platform
