#pragma once

#include "engine/core/Geometry.h"

#include <optional>

namespace engine {
struct QuadCommand;
class RenderQueue;
class Texture2D;
} // namespace engine

namespace platform {

// Where a canvas texture sits on the frame when it is shown whole, upright, untinted and blown up
// by a whole factor from a whole pixel: then presenting it is a plain block copy (or a GPU scale),
// pixel for pixel what the rasteriser would draw.
struct CanvasPlacement {
    engine::Texture2D* texture = nullptr;
    int scale = 1;
    int left = 0, bottom = 0;  // frame pixels, y up
    int width = 0, height = 0; // texels
};

// The placement of one quad, when it is such a canvas quad.
std::optional<CanvasPlacement> canvasPlacementOf(const engine::QuadCommand& quad);

// The placement when the frame is exactly one canvas quad.
std::optional<CanvasPlacement> soleCanvasOf(const engine::RenderQueue& frame);

// The quad that shows the canvas: the last one drawing `canvas` when it is given, else the
// frame's only quad when that shows a whole texture. Null when there is none.
const engine::QuadCommand* findCanvasQuad(const engine::RenderQueue& frame, const engine::Texture2D* canvas);

// Frame point (GL coordinates) of the centre of canvas pixel (x, y), through the quad's transform.
engine::Vec2 canvasPixelToFrame(const engine::QuadCommand& canvasQuad, float x, float y);

} // namespace platform
