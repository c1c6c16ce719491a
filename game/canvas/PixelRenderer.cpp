#include "game/canvas/PixelRenderer.h"

#include "game/ui/UI.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvInput.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvSwipes.h"
#include "kvlib/ui/kvUILayout.h"
#include "kvlib/ui/kvUILayoutable.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/FrameStages.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

PixelRenderer* PixelRenderer::_instance = nullptr;

namespace {
// A whole number, told without libm's floor: most nodes (and every bead of the win fountain) stand on
// whole pixels already. Beyond 2^22 in size a float may still hold a half: those take floor.
bool IsWhole(float v) {
    return v > -float(1 << 22) && v < float(1 << 22) && static_cast<float>(static_cast<int>(v)) == v;
}
} // namespace

PixelRenderer::PixelRenderer(engine::Node* root) : _root(root) {
    if (_instance) engine::log("already a pixel renderer");
    _instance = this;
}

PixelRenderer::~PixelRenderer() {
    // The swipe service may outlive us; it must not read our touch afterwards.
    if (kvSwipes* swipes = kvSwipes::Get()) swipes->SetGestureSource(nullptr);
    if (kvUIPopup::GetHost() == this) kvUIPopup::SetHost(nullptr);
    _items.clear();
    _saved.clear();
    if (_canvas) _canvas->removeFromParent();
    if (_main) _main->removeFromParent();
    if (_instance == this) _instance = nullptr;
}

engine::Node* PixelRenderer::_Root() const {
    if (_root) return _root;
    kvGame* game = kvGame::Get();
    return game ? game->GetScene() : nullptr;
}

void PixelRenderer::Install() {
    _main = kvNodeUtils::Node("main");
    if (engine::Node* root = _Root()) root->addChild(_main.get());
    _main->setVisible(false);
    _main->setPosition(MAIN_OFFSET, MAIN_OFFSET);
    if (kvSwipes* swipes = kvSwipes::Get())
        swipes->SetGestureSource([this]() -> const kvGesture* { return _touching ? &_touch : nullptr; });
    kvUIPopup::SetHost(this);
    _SetupScreen();
}

engine::MenuItem* PixelRenderer::CreateAnswerButton(kvUILayoutableMenu* menu, const std::string& label,
                                                    std::function<void()> action) {
    UI* ui = UI::Get();
    return ui ? ui->CreateAnswerButton(menu, label, std::move(action)) : nullptr;
}

void PixelRenderer::Uninstall() {}

void PixelRenderer::OnResolutionChange() {
    _SetupScreen();
}

int PixelRenderer::ComputeScale(int screenWidth, int screenHeight, int* sx, int* sy) {
    const int x = std::max(screenWidth, 0) / CANVAS_WIDTH;
    const int y = std::max(screenHeight, 0) / CANVAS_HEIGHT;
    if (sx) *sx = x;
    if (sy) *sy = y;
    // A screen smaller than the canvas still shows it, cropped, rather than at scale 0.
    return std::max(1, std::min(x, y));
}

void PixelRenderer::_SetupScreen() {
    engine::Size screen;
    if (kvGraphics* graphics = kvGraphics::Get()) {
        screen = graphics->GetScreenSize();
    } else if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        screen = view->getSafeAreaRect().size;
    }
    const int sw = static_cast<int>(screen.width), sh = static_cast<int>(screen.height);
    // A minimised window reports no size: keep the canvas as it was placed.
    if ((sw <= 0 || sh <= 0) && _canvas) return;

    if (_canvas) _canvas->removeFromParent();
    int sx = 0, sy = 0;
    _scale = ComputeScale(sw, sh, &sx, &sy);
    engine::log("ScreenPix per PixPix: %d (%d %d)", _scale, sx, sy);

    _canvas = engine::RenderTexture::create(_width, _height);
    if (!_canvas) return;
    if (engine::Node* root = _Root()) root->addChild(_canvas.get());
    SetTexParameters();
    engine::Sprite* sprite = _canvas->getSprite();
    sprite->setPosition(std::floor(std::max(sw, 0) / 2.0f), std::floor(std::max(sh, 0) / 2.0f));
    sprite->setScale(static_cast<float>(_scale));
}

void PixelRenderer::SetTexParameters() {
    const engine::Texture2D::TexParams pixels; // nearest both ways, clamped both ways
    if (_canvas && _canvas->getTexture()) _canvas->getTexture()->setTexParameters(pixels);
    auto& cache = engine::TextureCache::getInstance();
    // Only textures already loaded are set: asking the cache about one that is not is no missing file.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const bool notify = files->isNotifyMissingFile();
    files->setNotifyMissingFile(false);
    auto apply = [&](const std::string& name) {
        if (name.empty()) return;
        if (engine::Texture2D* texture = cache.getTextureForKey(name)) texture->setTexParameters(pixels);
    };
    apply("kelvaro.png");
    apply("bg.png");
    apply("1_0.png");
    if (kvLoc* loc = kvLoc::Get(); loc && !loc->GetFonts().empty()) {
        std::string page = loc->GetPrimaryFont();
        const size_t dot = page.rfind(".fnt");
        if (dot != std::string::npos) page.replace(dot, 4, "_0.png");
        apply(page);
    }
    files->setNotifyMissingFile(notify);
}

void PixelRenderer::addChild(engine::Node* node, int zOrder) {
    if (!node || !_main) return;
    _main->addChild(node, zOrder);
    node->setAnchorPoint({0, 0});
}

void PixelRenderer::Layout(kvUILayoutable* element, float offscreenX, float offscreenY, float onscreenX,
                           float onscreenY, int32_t flags) {
    if (!element) return;
    engine::Node* node = element->GetNode();
    if (node && !node->getParent()) addChild(node, 0);
    const int32_t posType = flags | kvUILayout::POS_ABSOLUTE;
    kvUILayout* onscreen = kvUILayout::create("onscreen", {onscreenX, onscreenY}, {0, 0}, kvUILayout::NO_SIZE,
                                              kvUILayout::NO_SIZE, posType);
    kvUILayout* offscreen = kvUILayout::create("offscreen", {offscreenX, offscreenY}, {0, 0},
                                               kvUILayout::NO_SIZE, kvUILayout::NO_SIZE, posType);
    element->AddLayout(offscreen, ORIENTATION_BOTH);
    element->AddLayout(onscreen, ORIENTATION_BOTH);
}

void PixelRenderer::CenterX(engine::Node* node) const {
    if (!node) return;
    const int width = static_cast<int>(node->getContentSize().width);
    node->setPositionX(static_cast<float>(_width / 2 - width / 2));
}

void PixelRenderer::CenterX(engine::Node* node, float x) const {
    if (!node) return;
    const int width = static_cast<int>(node->getContentSize().width);
    node->setPositionX(x - static_cast<float>(width / 2));
}

engine::Vec2 PixelRenderer::World2Pix(engine::Vec2 screenPoint) const {
    if (!_canvas) return screenPoint;
    // The sprite's node space, worked out directly: it is never rotated, and the inverse matrix
    // would blur exact pixel boundaries by rounding.
    const engine::Sprite* sprite = _canvas->getSprite();
    engine::Vec2 origin = sprite->getPosition();
    if (const engine::Node* parent = sprite->getParent()) origin = parent->convertToWorldSpace(origin);
    const engine::Vec2 anchor = sprite->getAnchorPointInPoints();
    const float sx = sprite->getScaleX() != 0 ? sprite->getScaleX() : 1;
    const float sy = sprite->getScaleY() != 0 ? sprite->getScaleY() : 1;
    return {(screenPoint.x - origin.x) / sx + anchor.x, (screenPoint.y - origin.y) / sy + anchor.y};
}

// ---- drawing ----

void PixelRenderer::_Snap(engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
        if (child->getAnchorPoint() != engine::Vec2(0, 0)) child->setAnchorPoint({0, 0});
        // Only a position off the pixel grid moves, and only a moved one needs putting back.
        const engine::Vec2& position = child->getPosition();
        if (!IsWhole(position.x) || !IsWhole(position.y)) {
            const engine::Vec2 snapped(std::floor(position.x), std::floor(position.y));
            if (snapped != position) {
                _saved.push_back({engine::RefPtr<engine::Node>(child), position});
                child->setPosition(snapped);
            }
        }
        if (!child->getChildren().empty()) _Snap(child);
    }
}

void PixelRenderer::PostUpdate(float) {
    if (!_main || !_canvas) return;
    _saved.clear();
    {
        engine::FrameStage stage("snap walk");
        _main->setAnchorPoint({0, 0});
        _Snap(_main.get());
    }
    {
        engine::FrameStage stage("canvas render");
        _canvas->beginWithClear(BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, BACKGROUND.a);
        _main->setVisible(true);
        _canvas->visitNode(_main.get());
        _main->setVisible(false);
        _canvas->end();
    }
    engine::FrameStage stage("snap walk");
    for (PixelNodeSave& save : _saved)
        save.node->setPosition(save.position);
    _saved.clear();
}

// ---- touch routing ----

void PixelRenderer::_CollectItems(engine::Node* node) {
    // Index walk: nothing here runs callbacks, and a range copy would allocate.
    const std::vector<engine::Node*>& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        engine::Node* child = children[i];
        if (!child->isVisible()) continue;
        if (engine::Menu* menu = child->asMenu();
            menu && !menu->isEnabled() && dynamic_cast<kvUILayoutableMenu*>(menu))
            continue;
        if (engine::MenuItem* item = child->asMenuItem()) _items.emplace_back(item);
        _CollectItems(child);
    }
}

bool PixelRenderer::_IsUnderMain(const engine::Node* node) const {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (n == _main.get()) return true;
    return false;
}

bool PixelRenderer::_IsInside(engine::MenuItem* item, engine::Vec2 canvasPoint) const {
    // Canvas pixels are the space of main's parent: the canvas draws main as if that parent were
    // at its origin.
    engine::Vec2 world = canvasPoint;
    if (engine::Node* parent = _main->getParent()) world = parent->convertToWorldSpace(canvasPoint);
    const engine::Vec2 local = item->convertToNodeSpace(world);
    float margin = 0;
    if (auto* button = dynamic_cast<kvUILayoutableMenuItemSprite*>(item))
        margin = static_cast<float>(button->touchMargin);
    const engine::Size& size = item->getContentSize();
    return local.x >= -margin && local.x <= size.width + margin && local.y >= -margin &&
           local.y <= size.height + margin;
}

void PixelRenderer::Update(float) {
    if (!_main) return;
    engine::FrameStage stage("touch router");
    _items.clear();
    _CollectItems(_main.get());

    kvInput* input = kvInput::Get();
    kvGesture* gesture = input ? input->GetGesture(0) : nullptr;
    if (gesture) {
        const engine::Vec2 last = World2Pix(gesture->GetLastPosition());
        const engine::Vec2 first = World2Pix(gesture->GetFirstPosition());
        _touching = true;
        // A new finger starts its own story, even when the last one ended in the previous frame.
        if (gesture->IsNew()) _touchBeganOnButton = false;
        _touch = *gesture;
        _touch.SetFirstPosition(first);
        _touch.SetLastPosition(last);
    } else {
        _touching = false;
        _touchBeganOnButton = false;
    }

    const bool ended = _touching && _touch.IsEnded();
    const engine::Vec2 point = _touch.GetLastPosition();
    bool actionRan = false;
    for (engine::RefPtr<engine::MenuItem>& item : _items) {
        // An action that passed the touch on may have removed buttons further down the list.
        if (actionRan && !_IsUnderMain(item.get())) continue;
        const bool inside = _touching && _IsInside(item.get(), point);
        if (inside && _touch.IsNew()) _touchBeganOnButton = true;
        if (inside != item->isSelected()) {
            if (!inside) {
                item->unselected();
                continue;
            }
            item->selected();
            if (!ended) continue;
        } else if (!(inside && ended)) {
            continue;
        }
        // The finger was lifted over this item.
        if (!_touchBeganOnButton) continue;
        if (kvSwipes* swipes = kvSwipes::Get(); swipes && swipes->IsAnySwipeActive()) continue;
        _passThrough = false;
        // The strong reference in the list keeps the item alive even if its action removes it.
        item->activate();
        actionRan = true;
        if (!_passThrough) break;
    }
    // Let go of removed buttons now rather than a frame later.
    _items.clear();
}
