#include "game/ui/AchievementToast.h"

#include "game/canvas/PixelRenderer.h"
#include "game/ui/UI.h"
#include "game/ui/UIKeyboard.h"

#include "engine/scene/MenuItem.h"

#include "kvlib/online/kvAchievement.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"
#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ActionInstant.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr int REMOVE_TAG = 1;

std::string Param(const kvAchievement& achievement, const char* key) {
    auto found = achievement.params.find(key);
    return found == achievement.params.end() ? std::string() : found->second;
}
// Every button drawn under `node`, covered by a popup or not: the toast keeps off the buttons of
// the screen under a popup too, which take taps again once it closes.
void CollectButtonBoxes(engine::Node* node, engine::Node* main, std::vector<engine::Rect>& out) {
    for (engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (auto* item = dynamic_cast<engine::MenuItem*>(child))
            out.push_back(UIKeyboard::CanvasBox(item, main));
        CollectButtonBoxes(child, main, out);
    }
}

// The panels of the open popups where they come to rest (a popup still sliding in counts at once).
std::vector<engine::Rect> PopupPanels() {
    std::vector<engine::Rect> out;
    for (const kvUIPopup* popup : kvUIPopup::GetOpenedPopups()) {
        const engine::Node* main = popup->GetMainNode();
        if (!main || !main->isVisible()) continue;
        // A pixel of air around the panel, so that the banner does not stick to its rim.
        const engine::Rect box = popup->GetRestBox();
        out.push_back({box.getMinX() - 1, box.getMinY() - 1, box.size.width + 2, box.size.height + 2});
    }
    return out;
}

bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

} // namespace

engine::Node* AchievementToast::Show(const kvAchievement& achievement, float delay) {
    PixelRenderer* canvas = PixelRenderer::Get();
    engine::Scale9Sprite* banner =
        engine::Scale9Sprite::createWithSpriteFrameName("square_btn.png", engine::Rect{3, 3, 8, 8});
    if (!canvas || !banner) {
        engine::log("no canvas or banner for the achievement toast");
        return nullptr;
    }
    banner->setName(NAME);
    banner->setCascadeOpacityEnabled(true);
    banner->setAnchorPoint({0, 0});
    banner->setContentSize({WIDTH, HEIGHT});
    const float W = static_cast<float>(PixelRenderer::CANVAS_WIDTH);
    const float H = static_cast<float>(PixelRenderer::CANVAS_HEIGHT);
    const float x = std::floor((W - WIDTH) / 2);
    const engine::Vec2 hidden{x, H + 1}, shown{x, H - HEIGHT - 1};
    banner->setPosition(hidden);
    const std::string icon = Param(achievement, "icon");
    if (engine::Sprite* sprite = icon.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(icon)) {
        sprite->setName("icon");
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(2, 2);
        banner->addChild(sprite);
    }
    kvLoc* loc = kvLoc::Get();
    const std::string nameId = Param(achievement, "name");
    const std::string name = loc && !nameId.empty() ? loc->GetText(nameId) : achievement.id;
    if (kvUILayoutableLabel* label = kvUILayoutableLabel::create(name)) {
        label->setName("text");
        label->setAnchorPoint({0, 0});
        label->setColor(engine::Color3B::WHITE);
        label->setPosition(20, 6);
        banner->addChild(label);
    }
    canvas->addChild(banner, Z);
    // Time since the call; the place follows the buttons on screen every frame.
    auto elapsed = std::make_shared<float>(0);
    banner->schedule(
        [banner, elapsed, delay, x, H](float dt) {
            PixelRenderer* renderer = PixelRenderer::Get();
            engine::Node* main = renderer ? renderer->GetMain() : nullptr;
            std::vector<engine::Rect> boxes;
            if (main) CollectButtonBoxes(main, main, boxes);
            const std::vector<engine::Rect> panels = PopupPanels();
            const std::optional<float> free = FreeY(boxes, panels, x, H);
            if (!free && !panels.empty()) {
                // Nowhere clear of the popup: the toast waits for it, and so do those after it.
                banner->setOpacity(0);
                return;
            }
            *elapsed += dt;
            const float t = *elapsed - delay;
            if (t >= Duration()) {
                // Not from inside its own callback: the action manager takes it away.
                if (!banner->getActionByTag(REMOVE_TAG)) {
                    engine::Action* remove = engine::RemoveSelf::create();
                    remove->setTag(REMOVE_TAG);
                    banner->runAction(remove);
                }
                return;
            }
            const float rest = free ? *free : RestY(boxes, x, H);
            const float above = H + 1, top = H - HEIGHT - 1;
            // In, shown, out: the share of its time in or out.
            const float in = t < 0 ? 0 : std::min(1.0f, t / SLIDE_TIME);
            const float out = std::clamp((Duration() - t) / SLIDE_TIME, 0.0f, 1.0f);
            const float share = std::min(in, out);
            // At the top it slides in from above the canvas; lower down it fades in and out where it
            // stands, and jumps to a new place, so that it never passes over a button.
            const bool atTop = rest >= top;
            const float y = atTop ? above + (rest - above) * share : rest;
            banner->setOpacity(static_cast<uint8_t>(std::lround((atTop ? 1.0f : share) * 255)));
            banner->setPosition(x, y);
        },
        0, "toast");
    return banner;
}

float AchievementToast::RestY(const std::vector<engine::Rect>& buttons, float left, float canvasHeight) {
    return FreeY(buttons, {}, left, canvasHeight).value_or(canvasHeight - HEIGHT - 1);
}

std::optional<float> AchievementToast::FreeY(const std::vector<engine::Rect>& buttons,
                                             const std::vector<engine::Rect>& panels, float left,
                                             float canvasHeight) {
    for (float y = canvasHeight - HEIGHT - 1; y >= 0; --y) {
        const engine::Rect band{left, y, WIDTH, HEIGHT};
        const auto covers = [&band](const engine::Rect& b) { return Overlaps(band, b); };
        if (std::none_of(buttons.begin(), buttons.end(), covers) &&
            std::none_of(panels.begin(), panels.end(), covers))
            return y;
    }
    return std::nullopt;
}
