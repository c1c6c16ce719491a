#pragma once

#include "engine/core/Color.h"
#include "engine/render/Surface.h"

namespace engine {

// Shows a small canvas on a big screen buffer: each canvas pixel becomes a scale x scale block, the
// picture centred, the rest of the screen in the clear colour.
class Upscaler {
  public:
    // The largest whole factor at which the canvas fits; 0 when it does not fit at all.
    static int fitScale(int canvasWidth, int canvasHeight, int screenWidth, int screenHeight);

    // Fills all of `screen`. The bottom-left of the picture is at ((W - w*s) / 2, (H - h*s) / 2) in
    // canvas coordinates, rounded down; parts outside the screen are cut. A scale below 1 only clears.
    static void upscale(const Surface& canvas, Surface& screen, int scale, Color4B clearColor);
};

} // namespace engine
