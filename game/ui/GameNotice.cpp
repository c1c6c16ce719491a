/*
 * Queues messages by text id and turns them into banners on the canvas once they can be drawn.
 * Post passes a message to the registered service, PostOnce drops repeats and queues the rest, and
 * Update empties the queue as far as the canvas, banner sprite and texts allow. After that a
 * banner belongs to the canvas and its own action removes it, so the service keeps no pointer to
 * it.
 */
#include "game/ui/GameNotice.h"

#include "game/canvas/PixelRenderer.h"
#include "game/ui/UI.h"

#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvUILayoutableLabel.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ActionComposite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"

#include <cmath>

GameNotice* GameNotice::_instance = nullptr;

namespace {
constexpr const char* BANNER = "tooltip.png";
constexpr float NOTICE_ABOVE_MIDDLE = 8;
} // namespace

GameNotice::GameNotice() {
    if (_instance) engine::log("already a game notice service");
    _instance = this;
}

GameNotice::~GameNotice() {
    // A later service takes over the registration, so an earlier one that goes must not clear it.
    if (_instance == this) _instance = nullptr;
}

void GameNotice::Post(const std::string& textId, float seconds) {
    if (GameNotice* notices = Get()) {
        notices->PostOnce(textId, seconds);
    } else {
        engine::log("notice %s with no one to show it", textId.c_str());
    }
}

void GameNotice::PostOnce(const std::string& textId, float seconds) {
    // The id counts as posted from here, even while its notice still waits; a second post is
    // dropped whatever its seconds.
    if (!_posted.insert(textId).second) return;
    _pending.push_back({textId, seconds});
}

void GameNotice::Update(float) {
    if (_pending.empty()) return;
    kvLoc* loc = kvLoc::Get();
    if (!PixelRenderer::Get() || !engine::SpriteFrameCache::getInstance().getSpriteFrameByName(BANNER) ||
        !loc)
        return;
    // Each notice waits for its own text: one whose id is not known yet stays queued without
    // holding back the others, and both lists keep the order of posting.
    std::vector<Pending> ready;
    std::vector<Pending> waiting;
    for (Pending& notice : _pending)
        (loc->HasText(notice.textId) ? ready : waiting).push_back(std::move(notice));
    // The ready ones leave the queue here, so the next Update does not show them again.
    _pending = std::move(waiting);
    for (const Pending& notice : ready)
        _Show(notice);
}

engine::Node* GameNotice::_Show(const Pending& notice) {
    PixelRenderer* canvas = PixelRenderer::Get();
    engine::Sprite* banner = engine::Sprite::createWithSpriteFrameName(BANNER);
    if (!canvas || !banner) return nullptr;
    banner->setName("notice");
    canvas->addChild(banner, Z_ORDER);
    const engine::Size size = banner->getContentSize();
    // Just above the in-level tooltip (which sits at the middle), below the menu's play button.
    banner->setPosition(std::floor((canvas->GetWidth() - size.width) / 2),
                        std::floor(canvas->GetHeight() / 2.0f + NOTICE_ABOVE_MIDDLE));
    const std::string& text = kvLoc::Get()->GetText(notice.textId);
    if (kvUILayoutableLabel* label = kvUILayoutableLabel::create(text)) {
        label->setColor(UI::GREY);
        label->setAnchorPoint({0, 0});
        label->setPosition(std::floor((size.width - label->getContentSize().width) / 2), 1);
        banner->addChild(label);
    }
    // A negative time, such as FOREVER, gets no removal action; 0 or more counts from the moment
    // the banner appears, not from the post.
    if (notice.seconds >= 0)
        banner->runAction(engine::Sequence::create(
            {engine::DelayTime::create(notice.seconds), engine::RemoveSelf::create()}));
    engine::log("notice shown: %s", notice.textId.c_str());
    return banner;
}
