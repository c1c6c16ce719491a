/*
 * Plays short generated sounds through the audio engine on two back ends: a silent one, where
 * sounds run out by the time handed to update(), and an SDL2_mixer one that plays in real time.
 * The base fixture resets the engine and points the resource root at a temporary directory, and a
 * derived fixture or the test settles the back end. play() returns an id through which state,
 * volume and stopping go, so the tests follow what an id reports after updates, pauses and stops.
 * An ended id reports the same as one that was never given out.
 */
#include "engine/io/AudioEngine.h"

#include "TempDir.h"
#include "TestAudio.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SdlAudioBackend.h"
#include "engine/io/SilentAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

using namespace engine;
using namespace engine::testing_support;

namespace {

constexpr double FRAME = 1.0 / 60;
constexpr uint32_t RATE = 22050;

// Sounds under a temporary data root, as the game names them.
class AudioFixture : public testing::Test {
  protected:
    void SetUp() override {
        FileUtils::reset();
        FileUtils::getInstance()->setResourceRoot(dir.path());
        std::filesystem::create_directories(dir / "sounds");
        ASSERT_TRUE(writeOgg(dir / "sounds/win.ogg", RATE / 2, RATE));         // 0.5 s
        ASSERT_TRUE(writeOgg(dir / "sounds/music.ogg", RATE * 2, RATE));       // 2 s
        ASSERT_TRUE(writeWav(dir / "sounds/btn_advance.wav", RATE / 4, RATE)); // 0.25 s
        // This file exists, so finding it succeeds, but it has no readable length and cannot be
        // decoded. That sets it apart from a missing file, which fails earlier.
        dir.put("sounds/broken.ogg", "not a sound file");
        AudioEngine::reset();
    }
    // Runs before the members are destroyed, so the engine is reset while the sound files are
    // still there.
    void TearDown() override {
        AudioEngine::reset();
        FileUtils::reset();
    }

    TempDir dir;
    // Fetched before SetUp() and used after AudioEngine::reset(), so a reset has to keep the same
    // instance.
    AudioEngine* audio = AudioEngine::getInstance();
};

class SilentAudioTest : public AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // Chosen explicitly, so the results do not depend on whether the machine has a sound
        // device.
        audio->setBackendKind(AudioEngine::BackendKind::SILENT);
    }
    // Frames of 1/60 s until the id stops playing; -1 if it still plays after `limit` frames.
    int framesUntilEnd(int id, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            audio->update(FRAME);
            if (!audio->isPlaying(id)) return frame;
        }
        return -1;
    }
};

TEST_F(SilentAudioTest, PlayingFromTheMomentPlayReturnsWithDistinctIds) {
    EXPECT_STREQ(audio->getBackendName(), "silent");
    std::set<int> ids;
    // The same file played twice must give two ids. The broken file gets one too, since the silent
    // back end does not have to decode it.
    for (const char* path : {"sounds/win.ogg", "sounds/music.ogg", "sounds/win.ogg", "sounds/broken.ogg"}) {
        int id = audio->play(path, false, 1.0f);
        ASSERT_GE(id, 0) << path;
        EXPECT_TRUE(audio->isPlaying(id)) << path;
        EXPECT_EQ(audio->getState(id), AudioState::PLAYING);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(SilentAudioTest, UnknownIdsAndMissingFilesAreNotPlaying) {
    LogCapture capture;
    EXPECT_EQ(audio->play("sounds/none.ogg", true, 1.0f), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(capture.contains("AudioEngine: cannot find sounds/none.ogg"));
    // The failed play() above gave out no id, so none of these numbers belongs to a playback.
    for (int id : {AudioEngine::INVALID_AUDIO_ID, 0, 12345}) {
        EXPECT_FALSE(audio->isPlaying(id));
        EXPECT_EQ(audio->getState(id), AudioState::NONE);
        audio->stop(id); // harmless
        audio->setVolume(id, 0.5f);
        EXPECT_EQ(audio->getVolume(id), 0.0f);
    }
    EXPECT_FALSE(audio->preload("sounds/none.ogg"));
    EXPECT_TRUE(audio->preload("sounds/win.ogg"));
}

struct OneShot {
    const char* name;
    const char* path;
    double seconds;
};

// WithParamInterface adds the parameter to an existing fixture; TestWithParam would bring in a
// second testing::Test base.
class SilentOneShot : public SilentAudioTest, public testing::WithParamInterface<OneShot> {};

TEST_P(SilentOneShot, EndsInTheFrameItsLengthIsUsedUp) {
    int id = audio->play(GetParam().path, false, 1.0f);
    ASSERT_GE(id, 0);
    // At least the update after play; a length in between frames ends in the frame that crosses it.
    int expected = std::max(1, static_cast<int>(std::ceil(GetParam().seconds / FRAME - 1e-6)));
    EXPECT_EQ(framesUntilEnd(id, 600), expected);
    EXPECT_EQ(audio->getState(id), AudioState::NONE);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SilentOneShot,
                         testing::Values(OneShot{"ogg", "sounds/win.ogg", 0.5},
                                         OneShot{"wav", "sounds/btn_advance.wav", 0.25},
                                         // No readable length: over at the first update.
                                         OneShot{"unknown_length", "sounds/broken.ogg", 0}),
                         [](const testing::TestParamInfo<OneShot>& p) { return std::string(p.param.name); });

TEST_F(SilentAudioTest, UnknownLengthEndsAtTheNextUpdateEvenWithZeroTime) {
    int id = audio->play("sounds/broken.ogg", false, 1.0f);
    EXPECT_TRUE(audio->isPlaying(id));
    audio->update(0); // the first frame back from the background has dt = 0
    EXPECT_FALSE(audio->isPlaying(id));
}

TEST_F(SilentAudioTest, LoopsPlayUntilStoppedAndStopAllEndsEverything) {
    int music = audio->play("sounds/music.ogg", true, 1.0f);
    // Played once, this file would be over at the first update; as a loop it has to go on although
    // its length is unknown.
    int unknown = audio->play("sounds/broken.ogg", true, 1.0f);
    EXPECT_EQ(framesUntilEnd(music, 600), -1); // 10 s of frames over a 2 s file
    EXPECT_TRUE(audio->isPlaying(unknown));
    audio->stop(music);
    EXPECT_FALSE(audio->isPlaying(music));
    EXPECT_TRUE(audio->isPlaying(unknown));

    int shot = audio->play("sounds/win.ogg", false, 1.0f);
    audio->stopAll();
    for (int id : {unknown, shot})
        EXPECT_EQ(audio->getState(id), AudioState::NONE);
    // A fresh music playback after the background gets a new id.
    int again = audio->play("sounds/music.ogg", true, 1.0f);
    EXPECT_NE(again, music);
    EXPECT_TRUE(audio->isPlaying(again));
}

TEST_F(SilentAudioTest, PausedSoundsKeepTheirRemainingTime) {
    int id = audio->play("sounds/win.ogg", false, 1.0f); // 30 frames long
    for (int i = 0; i < 10; ++i)
        audio->update(FRAME);
    audio->pauseAll();
    EXPECT_EQ(audio->getState(id), AudioState::PAUSED);
    EXPECT_FALSE(audio->isPlaying(id));
    for (int i = 0; i < 100; ++i)
        audio->update(FRAME);
    EXPECT_EQ(audio->getState(id), AudioState::PAUSED);
    audio->resumeAll();
    // Ten of the 30 frames were used before the pause and the 100 paused updates count for
    // nothing, which leaves 20.
    EXPECT_EQ(framesUntilEnd(id, 100), 20);
}

TEST_F(SilentAudioTest, VolumeIsClampedAndKeptPerPlayback) {
    int music = audio->play("sounds/music.ogg", true, 1.0f);
    int other = audio->play("sounds/music.ogg", true, 2.5f);
    EXPECT_FLOAT_EQ(audio->getVolume(other), 1.0f);
    audio->setVolume(music, 0.2f);
    EXPECT_FLOAT_EQ(audio->getVolume(music), 0.2f);
    audio->setVolume(music, -1.0f);
    EXPECT_FLOAT_EQ(audio->getVolume(music), 0.0f);
    // NaN compares false with every number, so a clamp made of plain comparisons could let it
    // through. The volume is already 0 here, so the check holds whether NaN is ignored or taken as
    // silence.
    audio->setVolume(music, NAN);
    EXPECT_FLOAT_EQ(audio->getVolume(music), 0.0f);
    // The same file is playing twice, so this shows that volume belongs to the id and not to the
    // file.
    EXPECT_FLOAT_EQ(audio->getVolume(other), 1.0f);
}

TEST_F(SilentAudioTest, UncacheStopsThePlaybacksOfThatFile) {
    int win = audio->play("sounds/win.ogg", true, 1.0f);
    int music = audio->play("sounds/music.ogg", true, 1.0f);
    audio->uncache("sounds/win.ogg");
    EXPECT_FALSE(audio->isPlaying(win));
    EXPECT_TRUE(audio->isPlaying(music));
}

class AudioFallbackTest : public AudioFixture {};

TEST_F(AudioFallbackTest, NoAudioDeviceFallsBackToSilentWithALogLine) {
    // Has to be set before the first call that needs a back end. SetUp() only resets the engine,
    // so the device is tried inside getBackendName() below, where the capture sees the log line.
    ScopedEnv driver("SDL_AUDIODRIVER", std::string("quarn-no-such-driver"));
    LogCapture capture;
    EXPECT_STREQ(audio->getBackendName(), "silent");
    EXPECT_TRUE(capture.contains("AudioEngine: no audio device"));
    int id = audio->play("sounds/music.ogg", true, 1.0f);
    EXPECT_TRUE(audio->isPlaying(id));
}

// The SDL2_mixer back end, on SDL's dummy output when no other driver is asked for (it plays in real
// time without a sound card).
class SdlAudioTest : public AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function only, so without this
        // check the set-up would go on.
        if (HasFatalFailure()) return;
        std::string error;
        auto backend = SdlAudioBackend::open(error);
        // A skip during SetUp() also keeps the test body from running, so the tests can rely on
        // the back end being there.
        if (!backend) GTEST_SKIP() << "no audio device: " << error;
        audio->setBackend(std::move(backend));
    }

    // Polls because the mixer plays in its own time: the step given to update() need not match the
    // 10 ms wait. The deadline makes a sound that never ends fail the test instead of hanging it,
    // and the steady clock is not moved by changes to the system time.
    bool endsWithin(int id, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            audio->update(FRAME);
            if (!audio->isPlaying(id)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A member and not a local of SetUp(), so the driver is set before the back end opens and
    // stays set until after TearDown().
    ScopedEnv driver{"SDL_AUDIODRIVER",
                     std::getenv("SDL_AUDIODRIVER") ? std::string(std::getenv("SDL_AUDIODRIVER")) : "dummy"};
};

TEST_F(SdlAudioTest, PlaysStopsAndEndsOneShots) {
    EXPECT_STREQ(audio->getBackendName(), "sdl2_mixer");
    EXPECT_TRUE(audio->preload("sounds/win.ogg"));
    int music = audio->play("sounds/music.ogg", true, 0.5f);
    int shot = audio->play("sounds/btn_advance.wav", false, 1.0f);
    ASSERT_GE(music, 0);
    ASSERT_GE(shot, 0);
    EXPECT_TRUE(audio->isPlaying(music));
    EXPECT_TRUE(audio->isPlaying(shot));
    // The sound lasts about 0.25 s; the wide limit leaves room for a slow machine.
    EXPECT_TRUE(endsWithin(shot, 5.0));
    EXPECT_TRUE(audio->isPlaying(music));
    audio->setVolume(music, 0.2f);
    audio->stop(music);
    EXPECT_FALSE(audio->isPlaying(music));
}

TEST_F(SdlAudioTest, UndecodableFilesGiveNoId) {
    LogCapture capture;
    EXPECT_FALSE(audio->preload("sounds/broken.ogg"));
    // The silent back end gives this same file an id; here the file has to be decoded first, so
    // play() fails.
    EXPECT_EQ(audio->play("sounds/broken.ogg", false, 1.0f), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(capture.contains("AudioEngine: cannot decode"));
}

TEST_F(SdlAudioTest, AnEndedIdStaysEndedWhenItsChannelIsReused) {
    int shot = audio->play("sounds/btn_advance.wav", false, 1.0f);
    // Waits for the end first, so that the channel of this sound is free for the loops below.
    ASSERT_TRUE(endsWithin(shot, 5.0));
    // More loops than the mixer starts with: channels are reused and added.
    std::vector<int> loops;
    for (int i = 0; i < 40; ++i)
        loops.push_back(audio->play("sounds/music.ogg", true, 0.1f));
    for (int id : loops)
        EXPECT_TRUE(audio->isPlaying(id)) << id;
    // Looking an old id up by channel alone would report this sound as playing once a loop has
    // taken its channel.
    EXPECT_FALSE(audio->isPlaying(shot));
    audio->stopAll();
    for (int id : loops)
        EXPECT_FALSE(audio->isPlaying(id));
}

} // namespace
