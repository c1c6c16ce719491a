#pragma once

#include "platform/headless/HeadlessView.h"

namespace platform {

// The view of the web page. It keeps each frame as the headless view does (so the script runner
// drives it the same way), and shows it on the page: a frame that is one whole canvas quad goes out
// as the canvas's own texels, which the page scales by the canvas's whole factor with sharp pixels;
// any other frame is drawn at the frame's size first. Input comes from the page (WebHost).
class WebView : public HeadlessView {
  public:
    using HeadlessView::HeadlessView;

    void present(const engine::RenderQueue& queue, engine::Color4B clearColor) override;

  private:
    engine::Surface _full; // the last frame drawn whole, when it was not a sole canvas
};

} // namespace platform
