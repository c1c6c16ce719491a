#pragma once

#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/kvUILayoutable.h"

#include <string>

// A rich label placed by layouts.
class kvUILayoutableLabel : public kvLabel, public kvUILayoutable {
  public:
    // In the localisation service's primary font for the current language. Autoreleased; null
    // when the font cannot be set.
    static kvUILayoutableLabel* create(const std::string& text,
                                       engine::TextHAlignment alignment = engine::TextHAlignment::LEFT,
                                       float maxLineWidth = 0,
                                       const engine::Vec2& imageOffset = engine::Vec2());
    static kvUILayoutableLabel*
    createWithBMFont(const std::string& fontFile, const std::string& text,
                     engine::TextHAlignment alignment = engine::TextHAlignment::LEFT, float maxLineWidth = 0,
                     const engine::Vec2& imageOffset = engine::Vec2());

    engine::Node* GetNode() override { return this; }
    void onEnter() override;

  protected:
    kvUILayoutableLabel() = default;
};
