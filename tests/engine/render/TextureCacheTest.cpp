/*
 * Runs the texture cache on PNG files in a temporary directory, through blocking loads and through
 * asynchronous ones that are answered by callback. The test thread plays the main thread: it makes
 * the requests and drains the main-thread queue itself, each drain standing for one frame. A
 * callback is expected no sooner than the second drain, even when the file is missing or already
 * cached. Cache and queue are shared instances, so the fixture resets the cache around each test
 * to keep requests and settings from leaking into the next.
 */
#include "engine/render/TextureCache.h"

#include "RenderTestUtil.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

class TextureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Some tests change settings, such as the extra frames, and do not put them back; later
        // tests rely on this reset.
        TextureCache::getInstance().reset();
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        _dir = fs::temp_directory_path() / ("quarn-texcache-" + std::to_string(::getpid()));
        fs::create_directories(_dir);
        Surface s(3, 2, {10, 20, 30, 255});
        // A fatal failure here makes GoogleTest skip the test body, which would be pointless
        // without a.png.
        ASSERT_TRUE(Image::savePng(s, path("a.png")));
        // This file can be found but not decoded, so it reaches a later point of failure than a
        // missing one. The temporary stream closes at the end of the statement, so the text is on
        // disk before a test reads it.
        std::ofstream(path("junk.png")) << "not a picture";
    }
    void TearDown() override {
        // Reset comes before the drain because pending callbacks refer to local variables of the
        // test that has just ended. Reset drops them; draining first could run them.
        TextureCache::getInstance().reset();
        MainThreadQueue::getInstance().drain();
        fs::remove_all(_dir);
    }

    std::string path(const std::string& name) const { return (_dir / name).string(); }

    // Drains one frame's worth of the main-thread queue; gives the worker a moment first.
    static void frame() {
        // The pause makes a finished decode likely but not certain, so tests that wait for one
        // loop over frames instead of counting on a single one.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        MainThreadQueue::getInstance().drain();
    }

    // Frames until `done` holds (at most a few seconds of them).
    template <class Predicate> static int framesUntil(Predicate done) {
        // The condition is checked before the first frame, so the result is 0 if it already holds.
        // Reaching the limit of 2000 frames, at least 4 seconds, is not reported here; the caller
        // has to check its condition afterwards.
        int frames = 0;
        while (!done() && frames < 2000) {
            frame();
            ++frames;
        }
        return frames;
    }

    fs::path _dir;
};

TEST_F(TextureCacheTest, SyncLoadCachesByFullPath) {
    TextureCache& cache = TextureCache::getInstance();
    Texture2D* t = cache.addImage(path("a.png"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 3);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->texel(2, 1), packPixel({10, 20, 30, 255}));
    // The same pointer comes back, so the second call did not create another texture.
    EXPECT_EQ(cache.addImage(path("a.png")), t);
    EXPECT_EQ(cache.getTextureForKey(path("a.png")), t);
    EXPECT_EQ(cache.getKeyForTexture(t), path("a.png"));

    // Taken before the removal: the cache gives up its hold on the texture there, and the raw
    // pointer alone would not keep it alive.
    RefPtr<Texture2D> held(t);
    cache.removeTextureForKey(path("a.png"));
    EXPECT_EQ(cache.getTextureForKey(path("a.png")), nullptr);
    EXPECT_EQ(held->getPixelsWide(), 3) << "a texture in use outlives its cache entry";
}

TEST_F(TextureCacheTest, SyncFailuresReturnNullWithALogLine) {
    LogCapture logs;
    EXPECT_EQ(TextureCache::getInstance().addImage(path("missing.png")), nullptr);
    EXPECT_TRUE(logs.contains("cannot find"));
    EXPECT_EQ(TextureCache::getInstance().addImage(path("junk.png")), nullptr);
    EXPECT_TRUE(logs.contains("cannot load"));
    // Neither failure leaves an entry behind, not even for the file that was found.
    EXPECT_EQ(TextureCache::getInstance().getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, InjectedResolverAndReaderAreUsed) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image::encodePng(Surface(4, 4, {1, 2, 3, 4}), png));
    std::map<std::string, std::vector<uint8_t>> files{{"/virtual/hd/b.png", png}};
    TextureCache& cache = TextureCache::getInstance();
    // An empty string means the file was not found. The reader below uses at(), which throws for
    // an unknown path, so it depends on being given only paths that were resolved here.
    cache.setPathResolver([&](const std::string& p) {
        std::string full = "/virtual/hd/" + p;
        return files.count(full) ? full : std::string();
    });
    cache.setFileReader([&](const std::string& full) { return files.at(full); });
    Texture2D* t = cache.addImage("b.png");
    ASSERT_NE(t, nullptr);
    // The cache files the texture under the resolved path, not under the name that was asked for.
    EXPECT_EQ(cache.getKeyForTexture(t), "/virtual/hd/b.png");
    EXPECT_EQ(cache.getTextureForKey("b.png"), t) << "relative keys resolve first";
    EXPECT_EQ(cache.readFile("b.png"), png);
    // c.png does not resolve, so the result is empty and the reader's at() is not reached with it.
    EXPECT_TRUE(cache.readFile("c.png").empty());
}

// exists decides whether a load is counted as pending, and succeeds whether the callback receives
// a texture. junk.png needs both flags, as it exists but cannot be decoded.
struct AsyncCase {
    const char* name;
    const char* file;
    bool exists, succeeds;
};

class TextureCacheAsync : public TextureCacheTest, public ::testing::WithParamInterface<AsyncCase> {};

TEST_P(TextureCacheAsync, CompletesInALaterFrameOnTheMainThread) {
    const AsyncCase& c = GetParam();
    LogCapture logs;
    bool called = false;
    Texture2D* result = nullptr;
    std::thread::id caller;
    TextureCache::getInstance().addImageAsync(path(c.file), [&](Texture2D* t) {
        called = true;
        result = t;
        caller = std::this_thread::get_id();
    });
    EXPECT_FALSE(called) << "never inside the call";
    // A missing file starts no load, so the count is 0, yet its callback must still arrive later
    // like the others.
    EXPECT_EQ(TextureCache::getInstance().getPendingAsyncCount(), c.exists ? 1u : 0u);
    frame();
    EXPECT_FALSE(called) << "the first drain may belong to the frame of the request";
    framesUntil([&] { return called; });
    ASSERT_TRUE(called);
    // Matching thread ids show that the callback ran inside a drain on this thread and not on the
    // worker.
    EXPECT_EQ(caller, std::this_thread::get_id());
    if (c.succeeds) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result, TextureCache::getInstance().getTextureForKey(path(c.file)));
    } else {
        EXPECT_EQ(result, nullptr);
        EXPECT_FALSE(logs.text().empty());
    }
    EXPECT_EQ(TextureCache::getInstance().getPendingAsyncCount(), 0u);
}

// GoogleTest accepts only letters, digits and underscores in these names, hence not_a_picture
// without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, TextureCacheAsync,
                         ::testing::Values(AsyncCase{"decodes", "a.png", true, true},
                                           AsyncCase{"missing", "missing.png", false, false},
                                           AsyncCase{"not_a_picture", "junk.png", true, false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TextureCacheTest, ExtraFramesDelayEveryCompletion) {
    LogCapture logs;
    // The setting holds for both requests below, the one that loads and the one that fails.
    TextureCache::getInstance().setAsyncExtraFrames(3);
    for (const char* file : {"a.png", "missing.png"}) {
        bool called = false;
        TextureCache::getInstance().addImageAsync(path(file), [&](Texture2D*) { called = true; });
        int frames = framesUntil([&] { return called; });
        ASSERT_TRUE(called) << file;
        // This is a lower bound because a slow worker can add frames of its own.
        EXPECT_GE(frames, 5) << file << ": two drains plus three extra frames";
    }
}

TEST_F(TextureCacheTest, WaitingForDecodesCompletesAtTheSameDrainHoweverSlowTheWorker) {
    TextureCache& cache = TextureCache::getInstance();
    cache.setWaitForDecodes(true);
    // A read of 50 ms lasts far longer than two drains in a row, so only real waiting can make the
    // second drain deliver.
    cache.setFileReader([](const std::string& full) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(full, std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the whole file is read.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    });
    Texture2D* loaded = nullptr;
    cache.addImageAsync(path("a.png"), [&](Texture2D* t) { loaded = t; });
    // No sleeping between drains: without the wait the slow decode would miss the second one.
    MainThreadQueue::getInstance().drain();
    EXPECT_EQ(loaded, nullptr);
    MainThreadQueue::getInstance().drain();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getPixelsWide(), 3);
    cache.reset();
    EXPECT_FALSE(cache.getWaitForDecodes()) << "reset brings back the default";
}

TEST_F(TextureCacheTest, SameFileTwiceSharesOneLoadAndCachedFilesStillWait) {
    int calls = 0;
    Texture2D* first = nullptr;
    Texture2D* second = nullptr;
    TextureCache& cache = TextureCache::getInstance();
    cache.addImageAsync(path("a.png"), [&](Texture2D* t) { first = t, ++calls; });
    cache.addImageAsync(path("a.png"), [&](Texture2D* t) { second = t, ++calls; });
    // Pending loads are counted by file, not by callback: two requests, one load.
    EXPECT_EQ(cache.getPendingAsyncCount(), 1u);
    framesUntil([&] { return calls == 2; });
    ASSERT_EQ(calls, 2);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);

    // Already cached: the answer is known at once but still arrives in a later frame.
    bool called = false;
    // The flag turns true only if the callback brings the same texture as before.
    cache.addImageAsync(path("a.png"), [&](Texture2D* t) { called = t == first; });
    // No decode is involved now, so the timing is exact: nothing after one frame, the answer after
    // the second.
    frame();
    EXPECT_FALSE(called);
    frame();
    EXPECT_TRUE(called);
}

TEST_F(TextureCacheTest, CallbackMayStartAnotherLoadAndPurgeTheCache) {
    TextureCache& cache = TextureCache::getInstance();
    bool inner = false, outerSawTexture = false;
    cache.addImageAsync(path("a.png"), [&](Texture2D* t) {
        outerSawTexture = t && t->getPixelsWide() == 3;
        // Emptying the cache from inside its own callback must not destroy the texture being
        // delivered, which the next line still reads.
        cache.removeAllTextures();
        EXPECT_EQ(t->getPixelsWide(), 3) << "held through the callbacks";
        // The purge has removed the entry, so this request has to load the file again. Its lambda
        // runs after the outer one has returned and therefore refers only to variables of the
        // test.
        cache.addImageAsync(path("a.png"), [&](Texture2D* again) { inner = again != nullptr; });
    });
    // This stops at the frame in which the outer callback ran, so the check on inner looks at that
    // same moment.
    framesUntil([&] { return outerSawTexture; });
    ASSERT_TRUE(outerSawTexture);
    EXPECT_FALSE(inner) << "the nested request waits for later frames";
    framesUntil([&] { return inner; });
    EXPECT_TRUE(inner);
}

TEST_F(TextureCacheTest, ResetDropsPendingCallbacks) {
    bool called = false;
    TextureCache::getInstance().addImageAsync(path("a.png"), [&](Texture2D*) { called = true; });
    TextureCache::getInstance().reset();
    // Ten frames are well past the two a plain request needs, so a callback that had survived the
    // reset would have time to run.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_FALSE(called);
    EXPECT_EQ(TextureCache::getInstance().getPendingAsyncCount(), 0u);
}

} // namespace
} // namespace engine
