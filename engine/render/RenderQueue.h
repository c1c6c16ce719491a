#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"

#include <vector>

namespace engine {

// One textured quad. Its local space is (0..w, 0..h) with (w, h) the source size, y up; `transform`
// takes it to target pixels (y up). The texture is held until the queue is cleared, so a frame kept
// for presenting stays valid when nodes go away meanwhile.
struct QuadCommand {
    enum Corner { BOTTOM_LEFT, BOTTOM_RIGHT, TOP_LEFT, TOP_RIGHT };

    RefPtr<Texture2D> texture;
    // Texel rectangle: origin at its top-left texel, texel y downwards; size of the picture as shown.
    Rect source;
    // The texels are stored a quarter turn clockwise: the block in the texture is source.height
    // texels wide and source.width high, the picture's top-left texel at the block's top-right.
    bool rotated = false;
    AffineTransform transform;
    // Multiplied colours (displayed colour and opacity), one per corner, interpolated in between.
    Color4B colors[4];
    // Target pixels outside are left untouched.
    IntRect clip = IntRect::unbounded();

    void setColor(Color4B color) { colors[0] = colors[1] = colors[2] = colors[3] = color; }
};

// The quads of one frame in drawing order, back to front.
class RenderQueue {
  public:
    // The quad takes the current clip (intersected with its own).
    void addQuad(QuadCommand quad);
    // A new quad at the end, with the current clip, for the caller to fill in place.
    QuadCommand& newQuad() {
        QuadCommand& q = _quads.emplace_back();
        if (!_clips.empty()) q.clip = _clips.back();
        return q;
    }
    // Clips later quads to `rect` within the current clip; pairs with popClip.
    void pushClip(const IntRect& rect);
    void popClip();
    IntRect currentClip() const { return _clips.empty() ? IntRect::unbounded() : _clips.back(); }

    const std::vector<QuadCommand>& getCommands() const { return _quads; }
    size_t size() const { return _quads.size(); }
    bool empty() const { return _quads.empty(); }
    // Drops the quads (and their textures) but keeps the storage for the next frame.
    void clear();

  private:
    std::vector<QuadCommand> _quads;
    std::vector<IntRect> _clips;
};

} // namespace engine
