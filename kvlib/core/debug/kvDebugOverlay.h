#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class Node;
class Sprite;
class Texture2D;
} // namespace engine

// What the developer tools draw over the canvas, in screen pixels (bottom-left origin): filled
// rectangles, outlines and text in the game's bitmap font at a whole factor, so it stays sharp at
// any window size. It is a node of the scene beside the canvas, never inside it: the canvas, and
// every capture and test that reads it, stays as the game drew it. Each frame the tools draw
// again between Begin and End; pieces are pooled, so a steady overlay allocates nothing new.
class kvDebugOverlay {
  public:
    static constexpr int Z_ORDER = 10000;

    kvDebugOverlay();
    ~kvDebugOverlay();
    kvDebugOverlay(const kvDebugOverlay&) = delete;
    kvDebugOverlay& operator=(const kvDebugOverlay&) = delete;

    // Puts the overlay under `parent` (the scene), once.
    void Attach(engine::Node* parent);
    engine::Node* GetNode() const { return _node.get(); }

    void SetFont(const std::string& fntFile) { _font = fntFile; }
    // Screen pixels per font pixel.
    void SetTextScale(int scale) { _textScale = scale < 1 ? 1 : scale; }
    int GetTextScale() const { return _textScale; }
    // Height of one text line in screen pixels.
    int LineHeight() const;

    void Begin();
    void Rect(float x, float y, float width, float height, engine::Color4B color);
    // A frame `thickness` pixels wide inside the box.
    void Outline(float x, float y, float width, float height, engine::Color4B color, float thickness = 1);
    // Bottom-left of the first line at (x, y); returns the width in screen pixels. Nothing is drawn
    // before the font has loaded (returns 0).
    float Text(float x, float y, const std::string& text, engine::Color3B color);
    // Width of a text in screen pixels, as Text would draw it; 0 before the font has loaded.
    float Measure(const std::string& text);
    // Hides what was not drawn again; the overlay shows only when something was.
    void End();
    bool IsShowing() const;

  private:
    engine::RefPtr<engine::Node> _node;
    engine::RefPtr<engine::Texture2D> _white;
    std::vector<engine::RefPtr<engine::Sprite>> _rects;
    std::vector<engine::RefPtr<engine::Label>> _labels;
    size_t _usedRects = 0, _usedLabels = 0;
    engine::RefPtr<engine::Label> _ruler;
    std::string _font;
    int _textScale = 2;
};
