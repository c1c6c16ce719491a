/*
 * Draws rectangles and text from pools of sprites and labels under one node. Between Begin and End
 * each piece drawn takes the next pooled one, created only when the pool has run out, and End
 * hides the leftovers. Begin only resets the counters, so without End, pieces of an earlier frame
 * would stay visible.
 */
#include "kvlib/core/debug/kvDebugOverlay.h"

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Surface.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

#include <cmath>

kvDebugOverlay::kvDebugOverlay() {
    _node = engine::RefPtr<engine::Node>(engine::Node::create());
    _node->setName("kvDebug overlay");
    _node->setVisible(false);
    // One white pixel serves for every rectangle: tinting gives the colour, and the scale equals
    // the size in pixels.
    _white = engine::RefPtr<engine::Texture2D>(
        engine::Texture2D::create(engine::Surface(1, 1, {255, 255, 255, 255})));
}

kvDebugOverlay::~kvDebugOverlay() {
    // The parent holds its own reference, so without this the node would stay in the scene.
    if (_node) _node->removeFromParent();
}

void kvDebugOverlay::Attach(engine::Node* parent) {
    if (!parent || _node->getParent() == parent) return;
    _node->removeFromParent();
    parent->addChild(_node.get(), Z_ORDER);
}

int kvDebugOverlay::LineHeight() const {
    // The font's line is 8 pixels; one more keeps lines apart.
    return 9 * _textScale;
}

void kvDebugOverlay::Begin() {
    _usedRects = 0;
    _usedLabels = 0;
}

void kvDebugOverlay::Rect(float x, float y, float width, float height, engine::Color4B color) {
    if (width <= 0 || height <= 0) return;
    if (_usedRects == _rects.size()) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(_white.get());
        sprite->setAnchorPoint({0, 0});
        _node->addChild(sprite, 0);
        _rects.emplace_back(sprite);
    }
    engine::Sprite* sprite = _rects[_usedRects++].get();
    sprite->setVisible(true);
    sprite->setPosition(std::floor(x), std::floor(y));
    sprite->setScale(std::floor(width), std::floor(height));
    sprite->setColor({color.r, color.g, color.b});
    sprite->setOpacity(color.a);
}

void kvDebugOverlay::Outline(float x, float y, float width, float height, engine::Color4B color, float t) {
    if (width <= 0 || height <= 0) return;
    // The sides leave out the corners, which a translucent colour would otherwise cover twice. A
    // 20 x 10 box at thickness 1 gets sides 8 high.
    Rect(x, y, width, t, color);
    Rect(x, y + height - t, width, t, color);
    Rect(x, y + t, t, height - 2 * t, color);
    Rect(x + width - t, y + t, t, height - 2 * t, color);
}

float kvDebugOverlay::Text(float x, float y, const std::string& text, engine::Color3B color) {
    if (_font.empty() || text.empty()) return 0;
    if (_usedLabels == _labels.size()) {
        engine::Label* label = engine::Label::createWithBMFont(_font, text);
        if (!label) return 0;
        label->setAnchorPoint({0, 0});
        // Labels sit one z above the rectangles, so text stays on top whatever the order of the
        // calls.
        _node->addChild(label, 1);
        _labels.emplace_back(label);
    }
    engine::Label* label = _labels[_usedLabels++].get();
    // Setting a string lays the label out again, so unchanged text is left alone.
    if (label->getString() != text) label->setString(text);
    label->setVisible(true);
    label->setScale(static_cast<float>(_textScale));
    label->setPosition(std::floor(x), std::floor(y));
    label->setColor(color);
    return label->getContentSize().width * static_cast<float>(_textScale);
}

float kvDebugOverlay::Measure(const std::string& text) {
    if (_font.empty() || text.empty()) return 0;
    if (!_ruler) {
        engine::Label* label = engine::Label::createWithBMFont(_font, text);
        if (!label) return 0;
        // The ruler is never added to the node, so it is not drawn and takes no pooled label.
        _ruler = engine::RefPtr<engine::Label>(label);
    }
    if (_ruler->getString() != text) _ruler->setString(text);
    return _ruler->getContentSize().width * static_cast<float>(_textScale);
}

void kvDebugOverlay::End() {
    for (size_t i = _usedRects; i < _rects.size(); ++i)
        _rects[i]->setVisible(false);
    for (size_t i = _usedLabels; i < _labels.size(); ++i)
        _labels[i]->setVisible(false);
    _node->setVisible(_usedRects + _usedLabels > 0);
}

bool kvDebugOverlay::IsShowing() const {
    return _node->isVisible();
}
