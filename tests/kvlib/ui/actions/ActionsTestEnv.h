/*
 * Gives action tests an entered scene, so that nodes added to it run, and a clock moved by hand:
 * Tick passes its dt straight to the default ActionManager. The managers, caches and autorelease
 * pool outlive a test. TearDown therefore takes the scene down first and then empties them, or the
 * next test would start with leftovers.
 */
#pragma once

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

namespace actionstest {

// A running scene; the engine's per-process state is emptied after each test.
class ActionsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = engine::Scene::create();
        // The fixture's own reference, given back by the release in TearDown.
        scene->retain();
        scene->onEnter();
    }
    void TearDown() override {
        scene->onExit();
        scene->removeAllChildren();
        scene->release();
        engine::ActionManager::getDefault()->reset();
        engine::Scheduler::getDefault()->reset();
        engine::AnimationCache::getInstance().reset();
        engine::SpriteFrameCache::getInstance().reset();
        engine::TextureCache::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
    }

    // A node added to the running scene.
    engine::Node* AddNode(engine::Vec2 position = {}, engine::Size size = {}) {
        engine::Node* node = engine::Node::create();
        node->setPosition(position);
        node->setContentSize(size);
        scene->addChild(node);
        return node;
    }

    // One frame of actions.
    static void Tick(float dt) { engine::ActionManager::getDefault()->update(dt); }

    // Lives as long as the fixture, so a test can look up afterwards what was logged.
    engine::LogCapture logs;
    engine::Scene* scene = nullptr;
};

} // namespace actionstest
