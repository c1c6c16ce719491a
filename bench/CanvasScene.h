#pragma once

#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

#include <vector>

namespace bench {

// The benchmark's frame: 1,500 tinted, alpha-blended 7 x 7 sprites and a few labels under a root
// at (0.5, 0.5), drawn into a 128 x 192 canvas the way the game draws its frame: scheduler tick
// (every sprite runs a move action), snap every node to whole pixels, one canvas pass, restore.
class CanvasScene {
  public:
    static constexpr int CANVAS_W = 128, CANVAS_H = 192;
    static constexpr int SPRITES = 1500;
    static constexpr int SPRITE_SIZE = 7;
    static constexpr int LABELS = 4;

    CanvasScene();
    ~CanvasScene();

    // One whole frame.
    void frame();
    // Only the scene work of a frame (tick, snap, visit into `queue`, restore); no pixels.
    void buildQueue(engine::RenderQueue& queue);

    engine::RenderTexture* canvas() const { return _canvas.get(); }
    size_t blendedPixelsPerFrame() const;

  private:
    void _snap();
    void _restore();

    engine::RefPtr<engine::Node> _scene;
    engine::RefPtr<engine::Node> _main;
    engine::RefPtr<engine::RenderTexture> _canvas;
    std::vector<engine::Node*> _walk;
    std::vector<engine::Vec2> _saved;
};

} // namespace bench
