#include "game/ui/AchievementToast.h"

#include "game/canvas/PixelRenderer.h"
#include "game/ui/UI.h"

#include "kvlib/online/kvAchievement.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"

#include "engine/core/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/ActionMotion.h"

#include <cmath>

namespace {
std::string Param(const kvAchievement& achievement, const char* key) {
    auto found = achievement.params.find(key);
    return found == achievement.params.end() ? std::string() : found->second;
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
    banner->runAction(
        engine::Sequence::create({engine::DelayTime::create(delay), engine::MoveTo::create(SLIDE_TIME, shown),
                                  engine::DelayTime::create(SHOW_TIME),
                                  engine::MoveTo::create(SLIDE_TIME, hidden), engine::RemoveSelf::create()}));
    return banner;
}
