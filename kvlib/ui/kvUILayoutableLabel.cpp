/*
 * Creates labels that join text rendering with layout placement: the factories set up font and
 * text, and entering the scene applies the current layout. A layout with an ideal size scales the
 * label only once its box has been measured through the layoutable base.
 */
#include "kvlib/ui/kvUILayoutableLabel.h"

#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"

kvUILayoutableLabel* kvUILayoutableLabel::create(const std::string& text, engine::TextHAlignment alignment,
                                                 float maxLineWidth, const engine::Vec2& imageOffset) {
    kvLoc* loc = kvLoc::Get();
    return createWithBMFont(loc ? loc->GetPrimaryFont() : std::string(), text, alignment, maxLineWidth,
                            imageOffset);
}

kvUILayoutableLabel* kvUILayoutableLabel::createWithBMFont(const std::string& fontFile,
                                                           const std::string& text,
                                                           engine::TextHAlignment alignment,
                                                           float maxLineWidth,
                                                           const engine::Vec2& imageOffset) {
    auto* label = new kvUILayoutableLabel();
    label->setAlignment(alignment, engine::TextVAlignment::TOP);
    if (!label->setBMFontFilePath(fontFile, imageOffset)) {
        engine::log("could not set font %s", fontFile.c_str());
        // The label is not yet autoreleased here, so the reference from new must be given up
        // directly.
        label->release();
        return nullptr;
    }
    label->setMaxLineWidth(maxLineWidth);
    label->setString(text);
    label->autorelease();
    return label;
}

// The base call comes first because _ApplyLayout does nothing until the node is running.
void kvUILayoutableLabel::onEnter() {
    kvLabel::onEnter();
    _ApplyLayout();
}
