#pragma once

#include "tools/assets/lib/BitmapFont.h"
#include "tools/assets/lib/Image.h"

#include <string>
#include <vector>

namespace assets {

// Draws UTF-8 text with a built font, the way a label lays it out: glyphs tinted by the colour, lines
// lineHeight apart, "<color=#rrggbb>" ... "</color>" spans. Used for review pictures only.
class TextPainter {
  public:
    explicit TextPainter(const BitmapFont& font) : _font(font) {}

    // Width in pixels of the widest line (sum of advances, tags removed).
    int Measure(const std::string& text) const;
    int Lines(const std::string& text) const;
    // Greedy word wrap at maxWidth, keeping explicit line breaks.
    std::string Wrap(const std::string& text, int maxWidth) const;
    // (x, top) is the top-left of the first line box. align: 0 left, 1 centre within maxWidth.
    void Draw(Image* target, int x, int top, const std::string& text, Rgba colour, int align = 0,
              int boxWidth = 0) const;

  private:
    struct Run {
        uint32_t cp;
        Rgba colour;
    };
    std::vector<std::vector<Run>> _Layout(const std::string& text, Rgba colour) const;
    int _LineWidth(const std::vector<Run>& line) const;

    const BitmapFont& _font;
};

} // namespace assets
