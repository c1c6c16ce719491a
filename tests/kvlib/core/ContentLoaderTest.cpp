/*
 * Checks the queue that switches content: items to unload are worked through before items to load,
 * with at most one load started per update. Tests fill the queues, call SetInited, and step Update
 * by hand while watching states and progress. The loader works on pointers to items owned by the
 * test, so these are declared before it and outlive it.
 */
#include "kvlib/core/kvContent.h"
#include "kvlib/core/kvContentLoader.h"

#include <gtest/gtest.h>

namespace {

// An item that stays loading until told to finish, like an asynchronous texture.
class SlowContent : public kvContent {
public:
    using kvContent::kvContent;
    // Restarts the elapsed time and stops at LOADING, so the item cannot become loaded within this
    // call.
    void Load() override {
        _SetElapsed(0);
        _SetState(LOADING);
        ++loads;
    }
    void LoadUpdate(float dt) override {
        // The base class adds up the elapsed time that progress is computed from, so it has to be
        // called even while the item is unfinished.
        kvContent::LoadUpdate(dt);
        if (finish) _SetState(LOADED);
    }
    void Unload() override {
        kvContent::Unload();
        ++unloads;
    }
    bool finish = false;
    int loads = 0;
    int unloads = 0;
};

// A finished item leaves the queue in the update after its Load, and that same update starts the
// next one. Two items therefore take three updates. Progress counts items that have left: after
// the second update one of two remains, which is 0.5.
TEST(ContentLoader, LoadsOneOperationPerFrame) {
    kvContent a("a"), b("b");
    kvContentLoader loader;
    loader.AddToLoad(kvContentList{&a, &b});
    loader.SetInited();
    EXPECT_EQ(loader.GetTotal(), 2u);

    loader.Update(0.016f); // a.Load
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_FALSE(b.IsLoaded());
    EXPECT_EQ(loader.GetState(), kvContentLoader::LOADING);
    loader.Update(0.016f); // a leaves the queue, b.Load
    EXPECT_TRUE(b.IsLoaded());
    EXPECT_FLOAT_EQ(loader.GetPercent(), 0.5f);
    loader.Update(0.016f); // b leaves the queue, both empty
    EXPECT_EQ(loader.GetState(), kvContentLoader::DONE);
    EXPECT_FLOAT_EQ(loader.GetPercent(), 1.0f);
}

// An item cannot be unloaded in the middle of loading, so the loader keeps updating it until it is
// loaded and unloads it in a later update. The new item waits all that time.
TEST(ContentLoader, UnloadsBeforeLoadingAndFinishesLoadingItemsFirst) {
    SlowContent old("old");
    old.Load(); // still loading when the switch starts
    kvContent fresh("fresh");
    kvContentLoader loader;
    loader.AddToUnload(&old);
    loader.AddToLoad(&fresh);
    loader.SetInited();

    loader.Update(0.1f);
    EXPECT_EQ(loader.GetState(), kvContentLoader::UNLOADING);
    EXPECT_EQ(old.unloads, 0);
    EXPECT_FALSE(fresh.IsLoaded());
    old.finish = true;
    loader.Update(0.1f); // finishes loading
    loader.Update(0.1f); // then unloads
    EXPECT_EQ(old.unloads, 1);
    loader.Update(0.1f); // removed; fresh loads
    EXPECT_TRUE(fresh.IsLoaded());
}

// Asking for the opposite operation removes what is queued for an item, duplicates included, and
// adds nothing itself. This way content needed by both the old and the new screen is left as it
// is.
TEST(ContentLoader, QueuesCancelEachOther) {
    kvContent a("a"), b("b");
    kvContentLoader loader;
    loader.AddToUnload(kvContentList{&a, &a, &b});
    loader.AddToLoad(&a); // cancels both unloads of a
    EXPECT_EQ(loader.GetUnloadQueue(), kvContentList{&b});
    EXPECT_TRUE(loader.GetLoadQueue().empty());
    loader.AddToLoad(kvContentList{&a, &a});
    loader.AddToUnload(&a);
    EXPECT_TRUE(loader.GetLoadQueue().empty());
    EXPECT_EQ(loader.GetUnloadQueue(), kvContentList{&b}); // cancelled, not queued
}

TEST(ContentLoader, ProgressFollowsElapsedTimeOfLongItems) {
    kvContent quick("quick", false, 0);
    SlowContent sheet("sheet", false, 3.0f);
    kvContentLoader loader;
    loader.AddToLoad(kvContentList{&quick, &sheet});
    loader.SetInited();
    // An item without a duration counts as 1 step and a 3 second item as 30, ten per second, which
    // makes 31.
    EXPECT_EQ(loader.GetTotal(), 31u);

    loader.Update(0); // quick.Load
    loader.Update(0); // quick leaves, sheet.Load
    // The time of 1.05 lies midway between two steps, so rounding in the 21 additions cannot
    // change the result. Ten steps of the sheet are done and 20 of 31 remain.
    for (int i = 0; i < 21; ++i) loader.Update(0.05f); // 1.05 s of loading
    EXPECT_NEAR(sheet.GetElapsed(), 1.05f, 1e-4);
    EXPECT_FLOAT_EQ(loader.GetPercent(), 1.0f - 20.0f / 31.0f);
}

// Steps are the duration times ten, cut to a whole number: 0.05 seconds gives 0, while a duration
// of exactly 0 gives 1. The current step stops one below the total, so 100 seconds into a 3 second
// item it is 29.
TEST(Content, StepsAndFullLoad) {
    struct Case {
        float duration, elapsed;
        unsigned steps, current;
    } cases[] = {{0, 0, 1, 0}, {0, 5, 1, 0}, {3, 0, 30, 0}, {3, 1.05f, 30, 10}, {3, 100, 30, 29}, {0.05f, 1, 0, 0}};
    for (const Case& c : cases) {
        SlowContent item("x", false, c.duration);
        item.Load();
        item.LoadUpdate(c.elapsed);
        EXPECT_EQ(item.GetNbLoadSteps(), c.steps) << c.duration;
        EXPECT_EQ(item.GetCurLoadStep(), c.current) << c.duration << " " << c.elapsed;
    }
    SlowContent slow("slow");
    // This item becomes loaded in LoadUpdate and not in Load, so FullLoad has to run both.
    slow.finish = true;
    slow.FullLoad();
    EXPECT_TRUE(slow.IsLoaded());
}

} // namespace
