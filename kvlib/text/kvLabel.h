#pragma once

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/Label.h"

#include <cstdint>
#include <map>
#include <string>

// The text node of the interface: a bitmap-font label that understands inline colour spans,
// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" up to "</color>". The tags are removed from the shown
// text and the glyphs of each span take its colour; an alpha of 0 (the short form) stands for
// the label's own opacity. Spans do not nest.
class kvLabel : public engine::Label {
  public:
    // Position in the tag-free UTF-16 text -> colour from that letter on.
    using ColorChanges = std::map<uint32_t, engine::Color4B>;

    static constexpr const char* OPEN_TAG = "<color=#";
    static constexpr const char* CLOSE_TAG = "</color>";

    // In the localisation service's primary font. Autoreleased; null when the font cannot be set.
    static kvLabel* create(const std::string& text,
                           engine::TextHAlignment alignment = engine::TextHAlignment::LEFT,
                           float maxLineWidth = 0, const engine::Vec2& imageOffset = engine::Vec2());
    static kvLabel* createWithBMFont(const std::string& fontFile, const std::string& text,
                                     engine::TextHAlignment alignment = engine::TextHAlignment::LEFT,
                                     float maxLineWidth = 0,
                                     const engine::Vec2& imageOffset = engine::Vec2());

    // Keeps the tagged text, shows it without tags.
    void setString(const std::string& text) override;
    // Also rebuilds the spans, so text outside them takes the new colour.
    void setColor(const engine::Color3B& color) override;

    const std::string& GetTaggedString() const { return _taggedText; }
    const ColorChanges& GetColorChanges() const { return _colorChanges; }

    // The tag-free text; fills `changes` (emptied first). `defaultColor` is what a closing tag
    // returns to.
    static std::string ConvertColors(const std::string& text, ColorChanges& changes,
                                     const engine::Color4B& defaultColor);

    // Scale = width / unscaled content width, bounded by maxScale or else by minScale (-1: no
    // bound), never below MIN_FIT_SCALE. A label without width keeps its scale.
    void ScaleToFit(float width, float minScale = -1, float maxScale = -1);
    // Shrinks the scale by 5 % steps until the text, wrapped at width / scale, takes at most
    // maxLines lines (at least 1), never below MIN_FIT_SCALE.
    void ScaleToFitMultiline(float width, float scale, int32_t maxLines);

    // Floor of the fitting helpers, so an impossible fit ends.
    static constexpr float MIN_FIT_SCALE = 0.01f;

  protected:
    kvLabel() = default;
    void updateColor() override;

  private:
    std::string _taggedText;
    ColorChanges _colorChanges;
};
