/*
 * Gives the scene tests a common fixture, a recording node and a ready-made running root. The
 * fixture resets the shared scheduler, action manager and event dispatcher around each test, and
 * tick() drives the scheduler by hand. Probe nodes write to a journal that the test holds too, so
 * it can still be read after they are gone.
 */
#pragma once

#include "engine/core/AutoreleasePool.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

constexpr float FRAME = 1.0f / 60;

// Every test starts from empty process-wide machinery and leaves nothing behind.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override {
        // Drained before the reset, so nodes that die here can withdraw their own callbacks first.
        engine::AutoreleasePool::getInstance().drain();
        resetAll();
    }
    static void resetAll() {
        engine::Scheduler::getDefault()->reset();
        engine::ActionManager::getDefault()->reset();
        engine::EventDispatcher::getDefault()->reset();
    }
    // One scheduler tick per frame, like the director's.
    static void tick(float dt = FRAME, int frames = 1) {
        // Each frame gets the full dt, so tick(1, 3) advances the scheduler by 3 seconds in all.
        for (int i = 0; i < frames; ++i)
            engine::Scheduler::getDefault()->update(dt);
    }
};

// A node that writes what happens to it into a shared journal and flags its deletion.
class Probe : public engine::Node {
  public:
    using Journal = std::shared_ptr<std::vector<std::string>>;

    // Journal and flag are optional. A flag that is passed must outlive the node, since the
    // destructor writes to it.
    static Probe* create(const std::string& label, Journal journal = nullptr, bool* deleted = nullptr) {
        auto* p = new Probe(label, std::move(journal), deleted);
        p->autorelease();
        return p;
    }

    // The note comes before the base call, so a node's own line precedes those of its hook and its
    // children. Exit and cleanup do the same.
    void onEnter() override {
        note("enter");
        Node::onEnter();
    }
    void onExit() override {
        note("exit");
        Node::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Node::cleanup();
    }
    void update(float) override {
        note("update");
        if (onUpdate) onUpdate();
    }

    std::function<void()> onUpdate;
    int colorUpdates = 0;

  protected:
    // Replaces the base method and just counts, which lets a test measure how often the hook runs.
    void updateColor() override { ++colorUpdates; }

  private:
    Probe(std::string label, Journal journal, bool* deleted)
        : _label(std::move(label)), _journal(std::move(journal)), _deleted(deleted) {}
    // Private, so a Probe cannot live on the stack or be deleted directly by a test; it goes when
    // its last reference is released.
    ~Probe() override {
        if (_deleted) *_deleted = true;
    }
    void note(const std::string& what) {
        if (_journal) _journal->push_back(_label + ":" + what);
    }

    std::string _label;
    Journal _journal;
    bool* _deleted;
};

inline Probe::Journal newJournal() {
    return std::make_shared<std::vector<std::string>>();
}

// A running tree root, kept alive by the test.
inline engine::RefPtr<engine::Node> runningRoot() {
    engine::RefPtr<engine::Node> root(engine::Node::create());
    // There is no parent to start this node, so it is entered by hand. Children added later then
    // enter at once.
    root->onEnter();
    return root;
}

} // namespace scenetest
