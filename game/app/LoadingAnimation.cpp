/*
 * Shows loading progress as a bar cut from the logo texture, hung under one root node. FadeIn puts
 * the root on the canvas, Update builds the bar as soon as the texture is cached and then sets its
 * length, and FadeOut detaches the root. The root holds the strong reference that keeps the bar
 * and sprite behind the raw pointers alive.
 */
#include "game/app/LoadingAnimation.h"

#include "game/app/GameContents.h"
#include "game/canvas/PixelRenderer.h"

#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Actions.h"

LoadingAnimation::LoadingAnimation() : _root(kvNodeUtils::Node("loading_anim")) {}

LoadingAnimation::~LoadingAnimation() {
    if (_root && _root->getParent()) _root->removeFromParent();
}

void LoadingAnimation::FadeIn() {
    if (PixelRenderer* canvas = PixelRenderer::Get()) {
        if (!_root->getParent()) canvas->addChild(_root.get(), 0);
        canvas->OnResolutionChange();
    }
    Update(0);
}

void LoadingAnimation::Update(float fraction) {
    // A missing logo leaves _bar null, so each later call tries again until the texture is there.
    if (!_bar) {
        engine::Texture2D* logo = engine::TextureCache::getInstance().getTextureForKey(GameContents::LOGO);
        if (!logo) return;
        const int height = PixelRenderer::Get() ? PixelRenderer::Get()->GetHeight() : PixelRenderer::CANVAS_HEIGHT;
        // The halving is done on whole numbers: a height of 192 gives y = 96.
        const engine::Vec2 position(LOGO_X, static_cast<float>(height / 2));
        _sprite = engine::Sprite::createWithTexture(logo);
        _sprite->setAnchorPoint({0, 0});
        _sprite->setPosition(position);
        _root->addChild(_sprite);
        _bar = engine::ProgressTimer::create(engine::Sprite::createWithTexture(logo));
        _bar->setType(engine::ProgressTimer::Type::BAR);
        // Midpoint x 0 pins the left edge, and change rate {1, 0} lets only the width grow.
        _bar->setMidpoint({0, 0.5f});
        _bar->setBarChangeRate({1, 0});
        _bar->setAnchorPoint({0, 0});
        _bar->setPosition(position);
        _root->addChild(_bar);
    }
    _bar->setPercentage(fraction * 100);
    _bar->setOpacity(255);
    _sprite->setVisible(false);
}

void LoadingAnimation::FadeOut() {
    if (_sprite) _sprite->runAction(engine::FadeTo::create(FADE_OUT_TIME, 0));
    if (_bar) _bar->setVisible(false);
    _root->removeFromParent();
}
