#include "kvlib/core/debug/kvDebugLog.h"
#include "kvlib/core/debug/kvDebugNavigator.h"
#include "kvlib/core/debug/kvDebugProfiler.h"

#include "engine/core/FrameStages.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void Spin(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
    }
}

// A stage's own time leaves out the stages marked inside it, so nested stages are not counted
// twice; allocations inside an excluded stage (the tools' drawing) stay out of the frame's count.
TEST(kvDebugProfiler, StagesCountTheirOwnTimeAndAllocationsLeaveOutTheTools) {
    kvDebugProfiler profiler;
    profiler.SetExcludedSuffix(" kvDebug");
    ASSERT_TRUE(profiler.Start());
    {
        engine::FrameStage outer("outer");
        Spin(0.002);
        {
            engine::FrameStage inner("inner");
            // Far longer than the outer stage's own time, so a busy machine cannot blur the two.
            Spin(0.02);
            engine::frame_stages::allocations += 3;
        }
        {
            engine::FrameStage tools("post kvDebug");
            engine::frame_stages::allocations += 50;
        }
    }
    engine::getFrameStageListener()->frameEnd();
    profiler.Stop();
    EXPECT_EQ(engine::getFrameStageListener(), nullptr);

    ASSERT_EQ(profiler.GetStages().size(), 3u);
    const kvDebugProfiler::Stage& outer = profiler.GetStages()[0];
    const kvDebugProfiler::Stage& inner = profiler.GetStages()[1];
    EXPECT_EQ(outer.name, "outer");
    EXPECT_GE(inner.average, 0.02);
    EXPECT_GE(outer.average, 0.002);
    EXPECT_LT(outer.average, inner.average) << "the inner stage's time is not the outer one's";
    ASSERT_EQ(profiler.GetHistory().size(), 1u);
    EXPECT_EQ(profiler.GetHistory()[0].allocations, 3u);
    EXPECT_GE(profiler.GetHistory()[0].seconds, outer.average + inner.average);
}

TEST(kvDebugProfiler, UnopenableCsvRefusesToStart) {
    kvDebugProfiler profiler;
    EXPECT_FALSE(profiler.Start("/nonexistent-dir/profile.csv"));
    EXPECT_FALSE(profiler.IsRunning());
    EXPECT_EQ(engine::getFrameStageListener(), nullptr);
}

TEST(kvDebugLog, KeepsTheLastLinesAndTagsALineLoggedTwice) {
    kvDebugLog log;
    for (size_t i = 0; i < kvDebugLog::MAX_LINES + 5; ++i)
        log.Add(kvDebugLog::ENGINE, "line " + std::to_string(i));
    EXPECT_EQ(log.Last(1000).size(), kvDebugLog::MAX_LINES);
    EXPECT_EQ(log.Last(1).front().text, "line " + std::to_string(kvDebugLog::MAX_LINES + 4));
    // The bridge's message went through the engine log first: it shows once, as the bridge's.
    log.Add(kvDebugLog::ENGINE, "tag: message");
    log.Tag(kvDebugLog::BRIDGE, "tag: message");
    log.Tag(kvDebugLog::ANALYTICS, "event ui:play");
    const std::vector<kvDebugLog::Line> last = log.Last(2);
    EXPECT_EQ(last[0].kind, kvDebugLog::BRIDGE);
    EXPECT_EQ(last[0].text, "tag: message");
    EXPECT_EQ(last[1].kind, kvDebugLog::ANALYTICS);
    log.Add(kvDebugLog::CONSOLE, "one\ntwo");
    EXPECT_EQ(log.Last(2)[0].text, "one");
    EXPECT_EQ(log.Last(2)[1].text, "two");
}

// The engine log may be written from any thread (texture decoders, network): lines from two
// threads at once are all kept, none torn.
TEST(kvDebugLog, TakesLinesFromSeveralThreads) {
    kvDebugLog log;
    auto writer = [&log](const std::string& who) {
        for (int i = 0; i < 500; ++i)
            log.Add(kvDebugLog::ENGINE, who + " " + std::to_string(i));
    };
    std::thread first(writer, "first"), second(writer, "second");
    for (int i = 0; i < 100; ++i)
        log.Last(5);
    first.join();
    second.join();
    EXPECT_EQ(log.GetTotal(), 1000u);
    for (const kvDebugLog::Line& line : log.Last(kvDebugLog::MAX_LINES))
        EXPECT_TRUE(line.text.rfind("first ", 0) == 0 || line.text.rfind("second ", 0) == 0) << line.text;
}

// root > a (hidden) > a1, b > b1, c: the walk in drawing order passes over hidden nodes unless shown.
class NavigatorTree : public ::testing::Test {
  protected:
    void SetUp() override {
        root = engine::RefPtr<engine::Node>(engine::Node::create());
        root->setName("main");
        root->setPosition(0.5f, 0.5f);
        for (const char* name : {"a", "b", "c"}) {
            engine::Node* n = engine::Node::create();
            n->setName(name);
            n->setContentSize({10, 6});
            root->addChild(n);
        }
        a()->setVisible(false);
        engine::Node* a1 = engine::Node::create();
        a1->setName("a1");
        a()->addChild(a1);
        engine::Node* b1 = engine::Node::create();
        b1->setName("b1");
        b1->setContentSize({4, 3});
        b1->setPosition(2.7f, 1.2f);
        b()->addChild(b1);
        b()->setPosition(20.4f, 30.9f);
        nav.SetRoot(root.get());
    }
    engine::Node* a() { return root->getChildByName("a"); }
    engine::Node* b() { return root->getChildByName("b"); }
    engine::RefPtr<engine::Node> root;
    kvDebugNavigator nav;
};

TEST_F(NavigatorTree, WalksChildrenAndSiblingsPassingOverHiddenNodes) {
    nav.FirstChild();
    EXPECT_EQ(nav.GetSelected()->getName(), "b");
    nav.Sibling(1);
    EXPECT_EQ(nav.GetSelected()->getName(), "c");
    nav.Sibling(1);
    EXPECT_EQ(nav.GetSelected()->getName(), "b") << "wraps, still passing over a";
    nav.SetShowHidden(true);
    nav.Sibling(-1);
    EXPECT_EQ(nav.GetSelected()->getName(), "a");
    nav.FirstChild();
    EXPECT_EQ(nav.PathOf(nav.GetSelected()), "main > a > a1");
    nav.Parent();
    nav.Parent();
    nav.Parent();
    EXPECT_EQ(nav.GetSelected(), root.get()) << "never above the root";
    // A selected node taken out of the tree falls back to the root.
    nav.Select(b());
    b()->removeFromParent();
    EXPECT_EQ(nav.GetSelected(), root.get());
}

TEST_F(NavigatorTree, BoxesAreThePixelsTheSnappedNodeCovers) {
    // b at (20.4, 30.9) draws at (20, 30); b1 at (2.7, 1.2) inside it at (22, 31), 4 x 3.
    engine::Node* b1 = b()->getChildByName("b1");
    const engine::Rect box = kvDebugNavigator::CanvasBox(b1, root.get());
    EXPECT_EQ(box.origin.x, 22);
    EXPECT_EQ(box.origin.y, 31);
    EXPECT_EQ(box.size.width, 4);
    EXPECT_EQ(box.size.height, 3);
    EXPECT_EQ(nav.NodeAt({23, 32}), b1) << "the deepest node under the point";
    EXPECT_EQ(nav.NodeAt({21, 30}), b());
    EXPECT_EQ(nav.NodeAt({100, 100}), nullptr);
    EXPECT_EQ(nav.NodeAt({1, 1}), root->getChildByName("c"));
}

} // namespace
