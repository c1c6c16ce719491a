/*
 * Checks what happens to nodes as they enter, exit, get cleaned up and are deleted, and what
 * becomes of their actions and schedules. Probe nodes write their events into a shared journal, so
 * the order of calls can be compared as a list of lines. Trees are started by calling onEnter() on
 * a root, after which adding or removing a child triggers the same steps. Tests about ownership
 * drain the autorelease pool first, so that the tree holds the last reference.
 */
#include "SceneTestSupport.h"

#include "engine/scene/ActionInterval.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace scenetest;

namespace {

class NodeLifecycle : public SceneTest {};

using Lines = std::vector<std::string>;

TEST_F(NodeLifecycle, EnterRunsHookThenChildrenThenSetsRunning) {
    auto journal = newJournal();
    RefPtr<Probe> root(Probe::create("root", journal));
    Probe* child = Probe::create("child", journal);
    root->addChild(child);
    // Both start as true, so a hook that never runs fails the test as surely as one that sees a
    // running node.
    bool rootRunningInHook = true, childRunningInHook = false;
    root->setOnEnterCallback([&] {
        journal->push_back("root:hook");
        rootRunningInHook = root->isRunning();
    });
    child->setOnEnterCallback([&] { childRunningInHook = child->isRunning(); });

    root->onEnter();
    EXPECT_EQ(*journal, (Lines{"root:enter", "root:hook", "child:enter"}));
    EXPECT_FALSE(rootRunningInHook);
    EXPECT_FALSE(childRunningInHook);
    EXPECT_TRUE(root->isRunning());
    EXPECT_TRUE(child->isRunning());
}

TEST_F(NodeLifecycle, ExitRunsHookThenStopsThenExitsChildren) {
    auto journal = newJournal();
    RefPtr<Probe> root(Probe::create("root", journal));
    Probe* child = Probe::create("child", journal);
    root->addChild(child);
    root->onEnter();
    // Drops the lines written on entering, so the comparison below covers the exit alone.
    journal->clear();
    // Starts as false, so it can become true only if the hook runs while the child is still
    // running.
    bool childRunningWhenRootHookRan = false;
    root->setOnExitCallback([&] { childRunningWhenRootHookRan = child->isRunning(); });

    root->onExit();
    EXPECT_EQ(*journal, (Lines{"root:exit", "child:exit"}));
    EXPECT_TRUE(childRunningWhenRootHookRan);
    EXPECT_FALSE(root->isRunning());
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeLifecycle, AddingToRunningParentEntersRemovingExitsThenCleansThenReleases) {
    auto journal = newJournal();
    auto root = runningRoot();
    bool deleted = false;
    Probe* child = Probe::create("child", journal, &deleted);
    root->addChild(child);
    EXPECT_TRUE(child->isRunning());
    // Leaves the parent as sole owner, so that removal deletes the child at once.
    AutoreleasePool::getInstance().drain();

    // Probe notes its exit before the base class runs this hook, so "alive" follows "child:exit".
    // It shows that the child still exists at that point, ahead of cleanup.
    child->setOnExitCallback([&] { journal->push_back(deleted ? "deleted" : "alive"); });
    // The child pointer is dead after this call; from here on the test reads just the flag and the
    // journal.
    root->removeChild(child, true);
    EXPECT_EQ(*journal, (Lines{"child:enter", "child:exit", "alive", "child:cleanup"}));
    EXPECT_TRUE(deleted);
}

TEST_F(NodeLifecycle, RemovalWithoutCleanupKeepsActionsPaused) {
    auto root = runningRoot();
    // Held by the test, because the node must outlive its removal for its actions to be counted.
    RefPtr<Node> child(Node::create());
    root->addChild(child.get());
    child->runAction(DelayTime::create(1));
    // Passing false keeps the action but pauses it. Adding the node back resumes it, and removal
    // with true drops it.
    child->removeFromParent(false);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(ActionManager::getDefault()->isTargetPaused(child.get()));

    root->addChild(child.get());
    EXPECT_FALSE(ActionManager::getDefault()->isTargetPaused(child.get()));
    child->removeFromParent(true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeLifecycle, ChildAddedDuringEnterOfSiblingAlsoEnters) {
    RefPtr<Node> root(Node::create());
    Node* first = Node::create();
    Node* late = Node::create();
    root->addChild(first);
    // The new child joins the list while root's onEnter() is going through it, so that loop has to
    // cope with a list that grows.
    first->setOnEnterCallback([&] { root->addChild(late); });
    root->onEnter();
    EXPECT_TRUE(late->isRunning());
}

TEST_F(NodeLifecycle, ExitHookRemovingItsOwnNodeIsSafe) {
    auto root = runningRoot();
    bool deleted = false;
    auto journal = newJournal();
    Probe* child = Probe::create("child", journal, &deleted);
    root->addChild(child);
    AutoreleasePool::getInstance().drain();
    // The hook starts a second removal while the first is still under way. The single "child:exit"
    // line shows that the nested call does not run the exit again. The capture is a raw pointer,
    // since a RefPtr held in the node's own callback would be a reference cycle.
    child->setOnExitCallback([child] { child->removeFromParent(); });
    root->removeChild(child);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "child:exit"), 1);
}

TEST_F(NodeLifecycle, CleanupIsRecursive) {
    auto root = runningRoot();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    child->runAction(DelayTime::create(1));
    child->scheduleUpdate();
    child->schedule([](float) {}, 1, "timer");

    // The parent has no work of its own here, so the action, the frame update and the named timer
    // can go only if cleanup reaches the child.
    parent->cleanup();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(Scheduler::getDefault()->isUpdateScheduled(child));
    EXPECT_FALSE(child->isScheduled("timer"));
}

TEST_F(NodeLifecycle, SchedulesFollowRunningState) {
    auto journal = newJournal();
    RefPtr<Probe> node(Probe::create("n", journal));
    node->scheduleUpdate(); // not running yet: paused
    tick();
    EXPECT_TRUE(journal->empty());

    node->onEnter();
    // Removes the "n:enter" line, so that the tick alone accounts for what follows.
    journal->clear();
    tick();
    EXPECT_EQ(*journal, (Lines{"n:update"}));

    node->onExit();
    journal->clear();
    tick();
    EXPECT_TRUE(journal->empty());
}

TEST_F(NodeLifecycle, SceneSitsAtOriginWithIdentity) {
    // The size is not zero on purpose of the check: an anchor other than (0, 0) would then shift
    // the transform away from identity.
    RefPtr<Scene> scene(Scene::createWithSize({128, 192}));
    EXPECT_EQ(scene->getNodeToWorldTransform(), AffineTransform::identity());
    EXPECT_EQ(scene->getContentSize(), Size(128, 192));
}

TEST_F(NodeLifecycle, DeletedNodeLeavesNoCallbacksBehind) {
    bool deleted = false;
    auto journal = newJournal();
    {
        auto root = runningRoot();
        Probe* p = Probe::create("p", journal, &deleted);
        root->addChild(p);
        p->scheduleUpdate();
        p->runAction(DelayTime::create(5));
        // With the pool's reference gone, the removal below deletes the node while its update and
        // its action are still registered.
        AutoreleasePool::getInstance().drain();
        p->removeFromParent(false); // no cleanup: the destructor must drop them
    }
    EXPECT_TRUE(deleted);
    // The fixture starts with no actions, so a total of zero means that this node's action is
    // gone.
    EXPECT_EQ(ActionManager::getDefault()->getNumberOfRunningActions(), 0u);
    tick();
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "p:update"), 0);
}

} // namespace
