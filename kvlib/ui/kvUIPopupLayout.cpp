/*
 * Works out where a popup's pieces stand on the pixel grid and moves them there. _SetPopupLayout
 * stacks buttons, additional node and text from the bottom up inside _content, shrinks a stack
 * that is too high, fits panel and borders to it, and stores a start and a rest position for panel
 * and content. _LayoutScroll may then shift the content's pair, and _LaunchTweens travels between
 * the stored positions, so a layout has to come before the first launch.
 */
#include "kvlib/core/kvGraphics.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/actions/kvTween.h"
#include "kvlib/ui/kvSwipe.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupHost.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Actions.h"
#include "engine/scene/MenuItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Margins as fractions of the grid height.
constexpr float MARGIN = 0.02f;
constexpr float EDGE = 0.02000001f;
// Unlike the constants above it, this one multiplies the height of one line of text, not the grid
// height.
constexpr float TEXT_GAP = 0.4f;
constexpr float WIDE_ASPECT = 1.7f;
constexpr float MIN_PITCH = 1.05f;

// The canvas draws every node anchored at its bottom-left corner; laying out the same way keeps
// what is measured and what is drawn alike from the first frame on.
void AnchorAtBottomLeft(engine::Node* node) {
    node->setAnchorPoint({0, 0});
    for (engine::Node* child : node->getChildren())
        AnchorAtBottomLeft(child);
}

// A direct child with the first tag wins over a deeper node with the alternative one. The result
// may be null; _LayoutButtons then leaves that item out of the content measurement.
engine::Node* ButtonContent(engine::Node* item) {
    if (engine::Node* content = item->getChildByTag(kvUIPopup::BUTTON_CONTENT_TAG)) return content;
    return kvNodeUtils::GetChildByTagRecursively(kvUIPopup::BUTTON_CONTENT_ALT_TAG, item);
}
} // namespace

// The box is gathered in world space and two opposite corners are brought back into _main's space,
// so _main's own position and scale drop out. Two corners are enough only while _main is not
// rotated.
engine::Rect kvUIPopup::_BoxInMain(const engine::Node* node) const {
    engine::Rect world;
    kvNodeUtils::ComputeBoundingBoxRecursively(node, world, true);
    engine::Vec2 min = _main->convertToNodeSpace(world.origin);
    engine::Vec2 max = _main->convertToNodeSpace({world.getMaxX(), world.getMaxY()});
    return {min, {max.x - min.x, max.y - min.y}};
}

// On entry y is the height the row is placed by; on return it is where the next element above may
// start. Items are spread evenly around the menu's own origin: with a 400 pixel grid, a width
// fraction of 0.96 and two buttons, the pitch is 384 / 3 = 128 and they stand at -64 and 64.
void kvUIPopup::_LayoutButtons(float& y, float gap) {
    const int PW = _gridWidth;
    std::vector<engine::Node*> items;
    for (engine::Node* child : _buttonsMenu->getChildren())
        if (dynamic_cast<engine::MenuItem*>(child)) items.push_back(child);
    const int n = static_cast<int>(items.size());
    _buttonsMenu->setPosition(static_cast<float>(n == 1 ? (PW - 45) / 2 : (PW - 50) / 2), y - 7);

    // The largest content has to be known before the first button is laid out, hence two passes.
    // Button widths are read after AutoLayoutButton, so that they include whatever size it left.
    float contentWidth = 0, contentHeight = 0;
    for (engine::Node* item : items) {
        if (engine::Node* content = ButtonContent(item)) {
            contentWidth = std::max(contentWidth, content->getContentSize().width * content->getScaleX());
            contentHeight = std::max(contentHeight, content->getContentSize().height * content->getScaleY());
        }
    }
    float buttonWidth = 0;
    for (engine::Node* item : items) {
        AutoLayoutButton(item, contentWidth, contentHeight);
        buttonWidth = std::max(buttonWidth, item->getContentSize().width * item->getScaleX());
    }

    const kvGraphics* graphics = kvGraphics::Get();
    // The same choice of width as in _SetPopupLayout; if the two differed, the row would be spread
    // over another width than the panel's.
    float outer = graphics && !graphics->IsLandscape() ? outerWidthV : outerWidthH;
    if (graphics && graphics->GetAspect() > WIDE_ASPECT && outerWidthWide > 0) outer = outerWidthWide;
    float pitch = outer * static_cast<float>(PW) / static_cast<float>(n + 1);
    pitch = std::max(pitch, MIN_PITCH * buttonWidth);
    // The cap comes last and so beats the minimum: with 60 pixel buttons and a cap of 1, the
    // minimum of 63 is cut back to 60.
    if (maxButtonSpacing != 0) pitch = std::min(pitch, maxButtonSpacing * buttonWidth);
    for (int i = 0; i < n; ++i)
        items[static_cast<size_t>(i)]->setPositionX(
            std::floor(-pitch * static_cast<float>(n - 1) / 2 + pitch * static_cast<float>(i)));

    _buttonsMenu->SetLayer(_layer);
    y += gap + _BoxInMain(_buttonsMenu).size.height / 2;
}

// The sizes arrive in unscaled units, already divided by the scale set here. Top and bottom strips
// keep their own heights and the middle one takes the rest, never below zero: 300 high with strips
// of 40 and 30 leaves 230.
void kvUIPopup::_LayoutBorders(float contentWidth, float contentHeight, float scale) {
    const int PH = _gridHeight;
    _borders->setScale(scale);
    float top = _topStrip ? _topStrip->getContentSize().height : 0;
    float bottom = _bottomStrip ? _bottomStrip->getContentSize().height : 0;
    if (_topStrip) {
        _topStrip->setContentSize({contentWidth, top});
        _topStrip->setPosition(0, contentHeight / 2);
    }
    if (_bottomStrip) {
        _bottomStrip->setContentSize({contentWidth, bottom});
        _bottomStrip->setPosition(0, -contentHeight / 2);
    }
    if (_middleStrip) {
        _middleStrip->setContentSize({contentWidth, std::max(0.0f, contentHeight - (top + bottom))});
        _middleStrip->setPosition(0, (static_cast<float>(PH) - 1 - top + bottom) / 2 -
                                         static_cast<float>(PH / 2));
    }
    // Run after the strips have their new sizes, since the fixed nodes hang on them.
    for (const kvUIPopupFixedNode& fixed : fixedNodes)
        if (fixed.onLayout) fixed.onLayout();
}

void kvUIPopup::_SetPopupLayout() {
    if (!_main) return;
    if (_host) {
        _gridWidth = _host->GetGridWidth();
        _gridHeight = _host->GetGridHeight();
    }
    const int PW = _gridWidth, PH = _gridHeight;
    const float pw = static_cast<float>(PW), ph = static_cast<float>(PH);
    // Must precede all measuring, because a node's box depends on its anchor.
    AnchorAtBottomLeft(_main.get());

    if (scrollable && !bordersAboveInner) engine::log("combination of scroll and above inner invalid");
    const kvGraphics* graphics = kvGraphics::Get();
    bool landscape = !graphics || graphics->IsLandscape();
    float outer = landscape ? outerWidthH : outerWidthV;
    float inner = landscape ? innerWidthH : innerWidthV;
    if (graphics && graphics->GetAspect() > WIDE_ASPECT) {
        if (outerWidthWide > 0) outer = outerWidthWide;
        if (innerWidthWide > 0) inner = innerWidthWide;
    }

    if (_outsideItem) _outsideItem->setContentSize({pw, ph});
    // Undoes the shrinking of an earlier layout; otherwise the new measurement would start from an
    // already reduced content.
    _content->setScale(1);

    float gap = 0;
    if (_textLabel) {
        _textLabel->setMaxLineWidth(0);
        _textLabel->setString(text.substr(0, text.find('\n')));
        float lineHeight = _textLabel->getContentSize().height;
        _textLabel->setString(text);
        _textLabel->setMaxLineWidth(inner * pw);
        gap = TEXT_GAP * lineHeight;
    }

    const float margin = MARGIN * ph;
    float y = std::floor(margin / 2);
    if (_buttonsMenu) _LayoutButtons(y, gap);

    // An additional node that hangs anywhere but directly in _content is left alone and takes no
    // room in the stack.
    if (engine::Node* extra = additionalNode.get(); extra && extra->getParent() == _content.get()) {
        extra->setScale(1);
        extra->setPosition(0, 0);
        engine::Rect box = extra->getBoundingBox();
        // A container without a size of its own is measured by what it holds.
        if (box.size.width <= 0 && box.size.height <= 0) {
            box = {};
            kvNodeUtils::ComputeBoundingBoxRecursively(extra, box, false);
        }
        // Puts the lower edge of the box, not the node's origin, on the stack: with a box starting
        // at -12 and y at 50, the node goes to 62.
        extra->setPosition(0, std::floor(y - box.getMinY()));
        y += gap + box.size.height;
    }

    if (_textLabel) {
        float width = _textLabel->getContentSize().width * _textLabel->getScaleX();
        // Centred on the panel, which starts at the content's origin, not on the whole grid.
        _textLabel->setPosition(static_cast<float>(static_cast<int>((outer * pw - width) / 2)), y);
    }

    const float edge = EDGE * ph;
    float contentHeight = _BoxInMain(_content.get()).size.height + margin + 2 * edge;
    const float limit = maxHeightFraction * ph;
    // The margins do not shrink with the content, so the height is measured again. On an 800 pixel
    // grid, a box of 952 plus about 48 of margins gives a scale of 0.8 and a new height of about
    // 809.6, which the cap below cuts to 800.
    if (contentHeight > limit) {
        _content->setScale(limit / contentHeight);
        contentHeight = _BoxInMain(_content.get()).size.height + margin + 2 * edge;
    }

    const float s = _content->getScaleX();
    const float panelHeight = std::min(contentHeight + extraHeight, ph);
    // The panel gets the content's scale too, so its size is divided by it first: 384 / 0.8 = 480,
    // drawn 384 wide again.
    const float Wc = outer * pw / s, Hc = panelHeight / s;
    _panel->setScale(s);
    _panel->setContentSize({Wc, Hc});
    if (_borders) _LayoutBorders(Wc, Hc, s);

    const float halfW = static_cast<float>(PW / 2), halfH = static_cast<float>(PH / 2);
    const engine::Vec2 base{halfW - Wc / 2, halfH - Hc / 2};
    // A trial position: the content's middle is measured here and needed below for the lift.
    _content->setPosition(base);
    const engine::Rect contentBox = _BoxInMain(_content.get());
    const float hc = contentBox.size.height, c = contentBox.getMidY(), Hp = s * Hc;
    float restY = base.y, startY = base.y;
    switch (position) {
    case POPUP_TOP:
    case POPUP_TOP_OFFSET:
        restY = ph - 1 - edge - hc / 2;
        startY = ph - 1 + edge + hc / 2;
        if (position == POPUP_TOP_OFFSET) restY -= positionOffset.y * ph;
        break;
    case POPUP_MIDDLE:
        startY = halfH + hc / 2;
        break;
    case POPUP_BOTTOM:
        restY = edge + hc / 2;
        startY = -(edge + hc / 2);
        break;
    case POPUP_MIDDLE_OFFSET:
        // Here the offset is a fraction of the panel's height and positive values raise it,
        // whereas POPUP_TOP_OFFSET takes a fraction of the grid height and positive values lower
        // it.
        restY = base.y + positionOffset.y * Hp;
        startY = positionOffset.y < 0 ? -restY : ph + edge + hc / 2;
        break;
    default:
        // An unknown value leaves start and rest both at base.y, so the popup appears without
        // travelling.
        engine::log("Unhandled position");
        break;
    }
    _panelRest = {std::floor(base.x), std::floor(restY)};
    _panelStart = {std::floor(base.x), std::floor(startY)};
    if (keepAbove >= 0 || keepBelow >= 0) {
        // The panel's box at rest, measured where it will stand.
        _panel->setPosition(_panelRest);
        const engine::Rect box = _BoxInMain(_panel.get());
        // Each correction is limited by the room left on the grid. With keepAbove 200, a box from
        // 150 to 700 and a grid of 800, the lift is min(50, 99) = 50. A negative result means the
        // panel already clears the mark. If both are positive, only the lift is applied.
        const float lift = keepAbove >= 0 ? std::min(keepAbove - box.getMinY(), ph - 1 - box.getMaxY()) : 0;
        const float drop = keepBelow >= 0 ? std::min(box.getMaxY() - keepBelow, box.getMinY()) : 0;
        if (lift > 0)
            _panelRest.y += std::floor(lift);
        else if (drop > 0)
            _panelRest.y -= std::ceil(drop);
    }
    // Brings the content's middle from its trial height to the grid's middle: 390 on a grid of 800
    // gives a lift of 10. Rest and start share it, so content and panel travel the same distance.
    const float lift = std::floor(halfH - c);
    _contentRest = _panelRest + engine::Vec2(0, lift);
    _contentStart = _panelStart + engine::Vec2(0, lift);

    // A layout during display must not replay the opening, so an open popup goes straight to its
    // rest positions.
    const bool open = _IsOpen();
    _panel->setPosition(open ? _panelRest : _panelStart);
    if (_borders) _borders->setPosition(open ? _panelRest : _panelStart);
    _content->setPosition(open ? _contentRest : _contentStart);

    if (_scroll) _LayoutScroll();

    if (_fullScreenBgNode && graphics) {
        // The cast requires this node to be a Sprite. Each axis is scaled on its own to fill the
        // screen, and the size check above the scaling avoids dividing by zero.
        auto* sprite = static_cast<engine::Sprite*>(_fullScreenBgNode.get());
        engine::Texture2D* texture = sprite->getTexture();
        if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0)
            sprite->setScale(graphics->GetFullSize().width / static_cast<float>(texture->getPixelsWide()),
                             graphics->GetFullSize().height / static_cast<float>(texture->getPixelsHigh()));
    }
}

void kvUIPopup::_LayoutScroll() {
    const float ph = static_cast<float>(_gridHeight);
    const float s = _content->getScaleX();
    float top = _topStrip ? _topStrip->getContentSize().height : 0;
    float bottom = _bottomStrip ? _bottomStrip->getContentSize().height : 0;

    engine::Rect panelBox;
    kvNodeUtils::ComputeBoundingBoxRecursively(_panel.get(), panelBox, true);
    const kvGraphics* graphics = kvGraphics::Get();
    engine::Rect area = graphics ? graphics->ScreenToViewport(panelBox) : panelBox;

    const engine::Rect box = _BoxInMain(_content.get());
    const float y = _content->getPositionY();
    // yTop is the content position at which its top meets the top strip, yBottom the one at which
    // its bottom meets the bottom strip. On an 800 pixel grid with strips of 40 and 30, scale 1
    // and content at 0 reaching from 10 to 900, they are -141 and 20, so it scrolls between them.
    // If it reached only 600, yTop would be 159 and scrolling is switched off.
    const float yTop = y + (ph - 1 - top * s) - box.getMaxY();
    const float yBottom = y + bottom * s - box.getMinY();
    if (yTop < yBottom) {
        _scroll->Init(area, _content.get(), {_contentRest.x, yTop}, {_contentRest.x, yBottom}, true, _layer);
        // Scrolling begins at the content's top. The start position shifts equally, which keeps
        // the length of the opening and closing travel.
        const float shift = yTop - _contentRest.y;
        _contentRest.y += shift;
        _contentStart.y += shift;
        _scroll->SetSwipablePosition({_contentRest.x, yTop});
        _content->setLocalZOrder(2);
    } else {
        _scroll->Disable();
        _content->setLocalZOrder(4);
    }
}

void kvUIPopup::_LaunchTweens(bool opening) {
    const float duration = opening ? OPEN_TIME : CLOSE_TIME;
    const kvTweenType tween = opening ? openTween : closeTween;
    struct Piece {
        engine::Node* node;
        bool moves;
    };
    const Piece pieces[] = {{_content.get(), true},
                            {_panel.get(), true},
                            {_borders.get(), true},
                            {_fullScreenBgNode.get(), false}};
    for (const Piece& piece : pieces) {
        engine::Node* node = piece.node;
        if (!node) continue;
        // Ends a tween still running from the opposite direction, which would otherwise compete
        // for the same node.
        node->stopAllActions();
        // On closing, the panel and the full-screen background stay opaque and are hidden once the
        // time is up, while content and borders fade.
        const bool fades = opening || (node != _panel.get() && node != _fullScreenBgNode.get());
        if (fades) {
            uint8_t target = 0;
            if (opening) {
                node->setOpacity(0);
                target = node == _fullScreenBgNode.get() ? fullScreenBgColor.a : 255;
            }
            if (engine::ActionInterval* fade =
                    kvTween::Tween(engine::FadeTo::create(0, target), kvTween::NoBack(tween)))
                node->runAction(fade);
        } else {
            node->runAction(
                engine::Sequence::create({engine::DelayTime::create(duration), engine::Hide::create()}));
        }
        if (!piece.moves) continue;
        engine::ActionInterval* move = nullptr;
        if (opening) {
            bool isContent = node == _content.get();
            node->setPosition(isContent ? _contentStart : _panelStart);
            move = engine::MoveTo::create(duration, isContent ? _contentRest : _panelRest);
        } else if (node == _content.get()) {
            // A relative move, because scrolling may have taken the content away from its rest
            // position; it still leaves in step with the panel.
            move = engine::MoveBy::create(duration, _contentStart - _contentRest);
        } else {
            move = engine::MoveTo::create(duration, _panelStart);
        }
        if (engine::ActionInterval* eased = kvTween::Tween(move, tween)) node->runAction(eased);
    }
}
