#pragma once

#include "engine/core/Color.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Sprite.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

// An off-screen RGBA8 picture that nodes are drawn into, shown through a sprite of its texture
// (a child, anchored at its centre). A drawing pass is begin (with a clear), any number of visits,
// end. Visits record the nodes' transforms, colours and visibility at once; end draws them into the
// picture and updates the texture, so what a visit saw is what appears even when the nodes move or
// hide before end. Sprite node space is picture pixels, so converting a point through the sprite
// gives canvas coordinates.
class RenderTexture : public Node {
  public:
    // Autoreleased; null (logged) for a size below 1 x 1 or beyond the picture limits.
    static RenderTexture* create(int width, int height);

    void begin();
    void beginWithClear(Color4B clearColor);
    void beginWithClear(float r, float g, float b, float a);
    // Records the node as if its parent were at the picture's origin with no transform.
    void visitNode(Node* node);
    void visitNode(Node* node, const AffineTransform& parentToPicture);
    void end();
    bool isDrawing() const { return _drawing; }
    void clear(Color4B color);

    Sprite* getSprite() const { return _sprite.get(); }
    Texture2D* getTexture() const { return _texture.get(); }
    // The picture after the last end: canvas coordinates, bottom-left origin.
    const Surface& getSurface() const { return _texture->getTexels(); }
    int getPixelsWide() const { return getSurface().getWidth(); }
    int getPixelsHigh() const { return getSurface().getHeight(); }
    bool saveToFile(const std::string& path) const;

    Rasterizer& getRasterizer() { return _rasterizer; }

  protected:
    RenderTexture() = default;

  private:
    bool _init(int width, int height);

    RefPtr<Texture2D> _texture;
    RefPtr<Sprite> _sprite;
    RenderQueue _queue;
    Rasterizer _rasterizer;
    bool _drawing = false;
    bool _pendingClear = false;
    Color4B _clearColor;
};

} // namespace engine
