#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/RenderQueue.h"

namespace engine {

class SpriteFrame;

// Shared by sprites, nine-slices and progress bars: shows `part` of a frame's untrimmed picture
// (picture units, y up, origin bottom-left) stretched onto `dest` (node space). Only the part that
// holds texels produces a quad (trimmed margins are empty). `nodeTransform` goes from node space to
// target pixels. Returns false when nothing is drawn.
bool addFrameSlice(RenderQueue& queue, const SpriteFrame& frame, const Rect& part, const Rect& dest,
                   const AffineTransform& nodeTransform, Color4B color);

// The colour quads take from a node's displayed colour and opacity.
Color4B quadColor(Color3B displayedColor, uint8_t displayedOpacity, bool opacityModifiesRGB);

} // namespace engine
