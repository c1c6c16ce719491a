/*
 * Builds the node tree of a popup and the answer buttons in it. Under the main node, the
 * full-screen background and the outside-tap menu lie at depth 0, the panel at 1, the content at 2
 * and separate borders at 3. Open runs _BuildNodes once, before the layout, and the layer must be
 * chosen by then because the outside-tap menu takes it. A pressed answer sends its message to kvUI
 * and does not touch the popup directly.
 */
#include "kvlib/core/kvGraphics.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvMenuItemSprite.h"
#include "kvlib/ui/kvSwipe.h"
#include "kvlib/ui/kvUI.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupHost.h"

#include "engine/core/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/MenuItem.h"

#include <algorithm>
#include <cstdio>

namespace {
const engine::Color3B GREY{194, 195, 199};
const engine::Color3B BUTTON_TEXT{255, 213, 0};

// Any value other than 0 and 2 is centred.
engine::TextHAlignment Alignment(int32_t value) {
    switch (value) {
    case 0:
        return engine::TextHAlignment::LEFT;
    case 2:
        return engine::TextHAlignment::RIGHT;
    default:
        return engine::TextHAlignment::CENTER;
    }
}

engine::SpriteFrame* FindFrame(const std::string& name) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    return cache.hasSpriteFrame(name) ? cache.getSpriteFrameByName(name) : nullptr;
}

// A button background: the frame stretched around a fixed border.
engine::Node* ButtonImage(const std::string& frameName) {
    engine::SpriteFrame* frame = FindFrame(frameName);
    if (!frame) return nullptr;
    engine::Size size = frame->getOriginalSize();
    // The rectangle is the stretched middle, in shares of the frame, so it fits art of any
    // resolution. A frame of 102 by 132 gives x 44, y 44, width 14 and height 44, which leaves a
    // border of 44 on all four sides.
    engine::Rect insets{size.width * 22 / 51, size.height * 22 / 66, size.width * 7 / 51,
                        size.height * 22 / 66};
    engine::Scale9Sprite* image = engine::Scale9Sprite::createWithSpriteFrame(frame, insets);
    if (!image) return nullptr;
    // AutoLayoutButton finds the images to resize by this tag.
    image->setTag(kvUIPopup::BUTTON_IMAGE_TAG);
    image->setColor(GREY);
    return image;
}
} // namespace

void kvUIPopup::_BuildNodes() {
    char mainName[256];
    // A long popup name is cut to fit the buffer; this affects the node's name only.
    std::snprintf(mainName, sizeof mainName, "popup main (%s)", name.c_str());
    _main = kvNodeUtils::Node(mainName);

    if (fullScreenBg) {
        kvGraphics* graphics = kvGraphics::Get();
        engine::Texture2D* blank = graphics ? graphics->GetBlankTexture() : nullptr;
        engine::Sprite* background =
            blank ? engine::Sprite::createWithTexture(blank) : engine::Sprite::create();
        background->setName("popup fs bg");
        background->setAnchorPoint({0, 0});
        background->setPosition(0, 0);
        // Takes red, green and blue only; the alpha of the colour is not applied here.
        background->setColor({fullScreenBgColor.r, fullScreenBgColor.g, fullScreenBgColor.b});
        _fullScreenBgNode = background;
        _main->addChild(background, 0);
    }

    if (tapOutsideCloses) {
        _outsideMenu = kvUILayoutableMenu::create("outside_closer");
        // Ties the outside area to this popup's layer, so it rests while another layer is current.
        _outsideMenu->SetLayer(_layer);
        _outsideItem = engine::MenuItem::create([this](engine::MenuItem*) { _OnOutsideTap(); });
        _outsideItem->setName("outside_closer mi");
        _outsideItem->setAnchorPoint({0, 0});
        _outsideMenu->addChild(_outsideItem);
        _main->addChild(_outsideMenu, 0);
    }

    _BuildBackground();

    _content = kvNodeUtils::Node("popup_inner");
    _main->addChild(_content.get(), 2);

    if (!buttons.empty()) {
        _buttonsMenu = kvUILayoutableMenu::create("buttons node");
        _content->addChild(_buttonsMenu);
        // A popup named "quit" with a button message "yes" sends "quit:yes"; an empty message
        // sends "quit:".
        for (const kvUIPopupButtonDef& def : buttons) {
            engine::MenuItem* item =
                CreateButton(_buttonsMenu, def.text, name + ":" + def.message, def.btnType, def.uiType);
            // A button that could not be made is left out, and the indexes of GetButtonSprite then
            // no longer match those of the definitions.
            if (!item) continue;
            item->setAnchorPoint({0.5f, 0.5f});
            item->setScale(def.scale);
        }
    }

    if (!text.empty()) {
        _textLabel = kvLabel::create("", Alignment(textAlignment));
        if (_textLabel) {
            _textLabel->setName("popup text");
            _textLabel->setAnchorPoint({0.5f, 0});
            _textLabel->setColor(GREY);
            _content->addChild(_textLabel);
        } else {
            engine::log("no font for the text of popup %s", name.c_str());
        }
    }

    if (engine::Node* extra = additionalNode.get()) {
        if (extra->getParent()) {
            engine::log("additional node already has a parent?");
            // A node can have one parent only, so it leaves the old one before it joins the
            // content.
            extra->removeFromParent(false);
        }
        _content->addChild(extra);
    }

    if (scrollable) _scroll = std::make_unique<kvSwipe>();
}

void kvUIPopup::_BuildBackground() {
    engine::SpriteFrame* frame = FindFrame(bgFrame);
    if (!frame) engine::log("no popup background %s", bgFrame.c_str());
    engine::Size size = frame ? frame->getOriginalSize() : engine::Size();
    // The inset corners are given in cells of bgGrid and turned into frame units. A frame of 100
    // by 100 on a 10 by 10 grid, with corners (3, 3) and (7, 7), gives the middle x 30, y 30,
    // width 40, height 40.
    engine::Rect insets{size.width * bgInsetsFrom.x / bgGrid.x, size.height * bgInsetsFrom.y / bgGrid.y,
                        size.width * (bgInsetsTo.x - bgInsetsFrom.x) / bgGrid.x,
                        size.height * (bgInsetsTo.y - bgInsetsFrom.y) / bgGrid.y};

    if (!bordersAboveInner) {
        engine::Node* panel = frame ? engine::Scale9Sprite::createWithSpriteFrame(frame, insets) : nullptr;
        // An empty node stands in for a missing frame, so the panel exists in either case. The
        // borders stay null in this mode, which makes GetBoundingBox measure the panel.
        _panel = panel ? panel : kvNodeUtils::Node("");
        _panel->setName("popup small bg");
        _main->addChild(_panel.get(), 1);
        return;
    }

    // Here the background is split: the middle strip goes into the panel under the content, the
    // top and bottom strips into the borders above it, so they cover content that reaches their
    // edges.
    _panel = kvNodeUtils::Node("popup small bg");
    _main->addChild(_panel.get(), 1);
    _borders = kvNodeUtils::Node("popup small bg borders");
    _main->addChild(_borders.get(), 3);
    if (!frame) return;
    struct Strip {
        kvUIPosition position;
        const char* name;
        engine::Vec2 anchor;
        int tag;
        engine::Node* parent;
        engine::Node** slot;
    };
    // Each strip is anchored at the edge it belongs to, so the top one grows downwards and the
    // bottom one upwards. The slot is the member that receives the finished sprite.
    const Strip strips[] = {
        {TOP, "top", {0.5f, 1}, TAG_TOP_STRIP, _borders.get(), &_topStrip},
        {MIDDLE, "middle", {0.5f, 0.5f}, TAG_MIDDLE_STRIP, _panel.get(), &_middleStrip},
        {BOTTOM, "bottom", {0.5f, 0}, TAG_BOTTOM_STRIP, _borders.get(), &_bottomStrip},
    };
    for (const Strip& strip : strips) {
        engine::Scale9Sprite* sprite = kvNodeUtils::GenSubScale9Sprite(frame, insets, strip.position);
        // A strip that cannot be cut leaves its member null, and later users have to check for
        // that.
        if (!sprite) continue;
        sprite->setName(strip.name);
        sprite->setAnchorPoint(strip.anchor);
        sprite->setTag(strip.tag);
        strip.parent->addChild(sprite);
        *strip.slot = sprite;
    }
    // Fixed nodes hang on the strips, so they are shown only in this mode and only where their
    // strip was made.
    for (const kvUIPopupFixedNode& fixed : fixedNodes) {
        engine::Node* strip = fixed.position == TOP      ? _topStrip
                              : fixed.position == MIDDLE ? _middleStrip
                                                         : _bottomStrip;
        if (!strip || !fixed.node) continue;
        if (fixed.node->getParent()) fixed.node->removeFromParent(false);
        strip->addChild(fixed.node.get());
    }
}

engine::MenuItem* kvUIPopup::CreateButton(kvUILayoutableMenu* menu, const std::string& label,
                                          const std::string& message, int32_t btnType, kvUIType uiType) {
    // Holds copies of the message and type and no pointer to the popup, since the event it sends
    // may close that popup.
    auto action = [message, uiType] {
        if (message.empty()) return;
        kvUI* ui = kvUI::Get();
        bool handled = ui && ui->UICallback(message, uiType);
        // A message ending in a colon comes from a button without a message of its own, so nobody
        // handling it is not worth a log.
        if (!handled && message.back() != ':')
            engine::log("unhandled ui message %s (popup)", message.c_str());
    };
    // The canvas may supply its own button; when it gives none, the framework's button is made
    // with the same action.
    engine::MenuItem* item = _host ? _host->CreateAnswerButton(menu, label, action) : nullptr;
    if (!item) item = CreateButton(menu, label, action, btnType, 1);
    if (!item) return nullptr;
    item->setName("mi " + message);
    engine::Node* labelNode =
        kvNodeUtils::FindNode(item, [](engine::Node* n) { return n->getName() == "label"; });
    if (labelNode) labelNode->setName(message);
    return item;
}

kvMenuItemSprite* kvUIPopup::CreateButton(kvUILayoutableMenu* menu, engine::Node* content,
                                          std::function<void()> function, int32_t btnType) {
    std::string base;
    if (btnType == BTN_GREEN)
        base = "popup_button_green";
    else if (btnType == BTN_RED)
        base = "popup_button_red";
    else
        engine::log("unsupported bg_type");

    engine::Node* normal = nullptr;
    engine::Node* selected = nullptr;
    if (base.find(".png") != std::string::npos) {
        normal = ButtonImage(base);
    } else if (!base.empty()) {
        normal = ButtonImage(base + ".png");
        selected = ButtonImage(base + "_down.png");
    }
    // Without images the button is still a pressable area around its content.
    if (!normal) normal = kvNodeUtils::Node("");
    kvMenuItemSprite* item = kvMenuItemSprite::create(normal, selected, [function](engine::MenuItem*) {
        if (function) function();
    });
    if (!item) return nullptr;
    if (content) {
        // Replaces any tag the caller had set; AutoLayoutButton needs this one to find the
        // content.
        content->setTag(BUTTON_CONTENT_TAG);
        item->addChild(content, 1);
    }
    item->setTouchAreaFactor(BUTTON_TOUCH_FACTOR);
    // Without a menu, the caller has to add the returned item to the tree.
    if (menu) menu->addChild(item);
    return item;
}

kvMenuItemSprite* kvUIPopup::CreateButton(kvUILayoutableMenu* menu, const std::string& labelText,
                                          std::function<void()> function, int32_t btnType, float scale) {
    engine::Node* content = kvLabel::create(labelText, engine::TextHAlignment::LEFT);
    if (content) {
        content->setColor(BUTTON_TEXT);
        content->setScale(scale);
    } else {
        // Without a font an empty node takes the label's place, so the button still has content to
        // lay out.
        content = kvNodeUtils::Node("");
    }
    return CreateButton(menu, content, std::move(function), btnType);
}

void kvUIPopup::AutoLayoutButton(engine::Node* item, float width, float height) {
    if (!item) return;
    engine::Node* content = item->getChildByTag(BUTTON_CONTENT_TAG);
    if (!content) return;
    // The scaled size counts: content 80 wide at scale 0.5 gives 40.
    if (width < 0) width = content->getContentSize().width * content->getScaleX();
    if (height < 0) height = content->getContentSize().height * content->getScaleY();
    // The height only widens the button and does not change its own height. Content of 100 by 20
    // gives a width of 150, which is 25 spare on either side.
    engine::Size size{width + 2.5f * height, item->getContentSize().height};
    for (engine::Node* child : item->getChildren())
        if (child->getTag() == BUTTON_IMAGE_TAG) child->setContentSize(size);
    // Centring by the box rather than the position works for any anchor and scale. A box with its
    // middle at x 50 in a button 150 wide moves right by 25.
    engine::Rect box = content->getBoundingBox();
    content->setPosition(content->getPosition() +
                         engine::Vec2(size.width / 2 - box.getMidX(), size.height / 2 - box.getMidY()));
    item->setContentSize(size);
}
