/*
 * Runs Sounds and kvAudio on the AudioEngine with a backend that records requests instead of
 * making noise. The fixture installs that backend, points SaveData::Main at its own save and
 * preloads the sound table. Tests then change the Sound and Music settings, play something, and
 * look up the returned id in the recorded playbacks. Fixture and backend share those records, so
 * what the engine asked for stays readable from the tests.
 */
#include "game/sounds/Sounds.h"

#include "game/progress/SaveData.h"

#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/core/kvAudio.h"

#include "engine/core/Log.h"
#include "engine/io/AudioBackend.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps what it was asked to play; a playback sounds until stopped.
class RecordingBackend : public engine::AudioBackend {
  public:
    // Stopping clears only the active flag, so a test can still read the path and volume of a
    // playback that has ended.
    struct Playback {
        std::string path;
        bool loop = false;
        float volume = 0;
        bool active = true;
    };

    const char* getName() const override { return "recording"; }
    bool preload(const std::string& path) override {
        preloaded->push_back(path);
        return true;
    }
    void uncache(const std::string&) override {}
    void uncacheAll() override {}
    bool play(int id, const std::string& path, bool loop, float volume) override {
        (*playbacks)[id] = {path, loop, volume, true};
        return true;
    }
    void setVolume(int id, float volume) override { (*playbacks)[id].volume = volume; }
    void stop(int id) override {
        // Indexing the map would add an entry for an id that was never played, hence the look with
        // count first.
        if (playbacks->count(id)) (*playbacks)[id].active = false;
    }
    void pause(int) override {}
    void resume(int) override {}
    bool isActive(int id) override { return playbacks->count(id) && (*playbacks)[id].active; }

    // Held by shared pointer because the engine takes ownership of the backend; the fixture keeps
    // its own handle on both containers.
    std::shared_ptr<std::map<int, Playback>> playbacks = std::make_shared<std::map<int, Playback>>();
    std::shared_ptr<std::vector<std::string>> preloaded = std::make_shared<std::vector<std::string>>();
};

class SoundsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string dir = canvastest::DataDir();
        if (dir.empty()) GTEST_SKIP() << "game data not built (QUARN_DATA_DIR)";
        // Read before the data directory is added, so that TearDown can put back the list as it
        // was.
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir + "/", true);
        auto backend = std::make_unique<RecordingBackend>();
        // Both handles have to be taken before the move below, which leaves backend null.
        playbacks = backend->playbacks;
        preloaded = backend->preloaded;
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        // SaveData::Main is a global pointer: the old one is kept for TearDown, and from here the
        // settings are read from the fixture's own save.
        previousSave = SaveData::Main;
        SaveData::Main = &save;
        audio = std::make_unique<kvAudio>();
        sounds = std::make_unique<Sounds>();
        // kvAudio refuses to play a name it has not preloaded, so the whole table is loaded before
        // any test body runs.
        for (int32_t id = 0; id < Sounds::SOUND_COUNT; ++id)
            audio->Preload(sounds->GetSoundNameById(id));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp; a null audio means nothing was
        // installed and nothing has to be undone.
        if (!audio) return;
        // Taken down in the reverse order of creation: Sounds first, then the kvAudio made before
        // it.
        sounds.reset();
        audio.reset();
        SaveData::Main = previousSave;
        engine::AudioEngine::reset();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    // Throws for an id the backend never saw, so a wrong id fails the test instead of reading as a
    // blank playback.
    const RecordingBackend::Playback& PlaybackOf(int id) { return playbacks->at(id); }
    bool Playing(int id) { return engine::AudioEngine::getInstance()->isPlaying(id); }

    SaveData save;
    SaveData* previousSave = nullptr;
    std::vector<std::string> savedPaths;
    std::unique_ptr<kvAudio> audio;
    std::unique_ptr<Sounds> sounds;
    std::shared_ptr<std::map<int, RecordingBackend::Playback>> playbacks;
    std::shared_ptr<std::vector<std::string>> preloaded;
};

TEST_F(SoundsFixture, TableNamesMapToOggFiles) {
    EXPECT_EQ(sounds->GetNames().size(), 7u);
    EXPECT_EQ(sounds->GetSoundNameById(SOUND_WIN), "win");
    EXPECT_EQ(sounds->GetSoundNameById(SOUND_MUSIC), "music");
    EXPECT_EQ(audio->GetFiles().at("win"), "sounds/win.ogg");
    EXPECT_EQ(preloaded->size(), 7u);
    engine::LogCapture log;
    // Ids run from 0 to 6, so 7 and -1 are the nearest ones outside; each gives an empty name and
    // one log line, which makes two.
    EXPECT_EQ(sounds->GetSoundNameById(7), "");
    EXPECT_EQ(sounds->GetSoundNameById(-1), "");
    EXPECT_EQ(log.count("invalid sound id"), 2u);
}

struct SettingCase {
    bool sound, music;
    SoundType type;
    bool plays;
};

class SoundSettings : public SoundsFixture, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SoundSettings, EachKindFollowsItsOwnSetting) {
    const SettingCase& c = GetParam();
    save.Sound = c.sound;
    save.Music = c.music;
    const int id = sounds->Play(c.type);
    // Play answers -1 when it starts nothing.
    EXPECT_EQ(id != -1, c.plays);
    if (c.plays) {
        // Looked for as a part of the path, so a directory in front of it does not matter.
        EXPECT_EQ(PlaybackOf(id).path.find("sounds/" + sounds->GetSoundNameById(c.type) + ".ogg") !=
                      std::string::npos,
                  true);
        EXPECT_EQ(PlaybackOf(id).loop, c.type == SOUND_MUSIC);
        EXPECT_FLOAT_EQ(PlaybackOf(id).volume, 1.0f);
    }
}

// Effects follow Sound and music follows Music, each with the other setting reversed, so a mix-up
// of the two would show. SOUND_NONE stays silent even with both on.
INSTANTIATE_TEST_SUITE_P(Settings, SoundSettings,
                         ::testing::Values(SettingCase{false, true, SOUND_BTN_ADVANCE, false},
                                           SettingCase{false, true, SOUND_MUSIC, true},
                                           SettingCase{true, false, SOUND_BTN_BACK, true},
                                           SettingCase{true, false, SOUND_MUSIC, false},
                                           SettingCase{true, true, SOUND_NONE, false},
                                           SettingCase{true, true, SOUND_WIN, true}));

TEST_F(SoundsFixture, MusicOffAndOnStartsAFreshPlayback) {
    sounds->RefreshMusic();
    const int first = sounds->GetMusicChannel();
    ASSERT_NE(first, -1);
    sounds->RefreshMusic(); // already playing: nothing new
    EXPECT_EQ(sounds->GetMusicChannel(), first);
    save.Music = false;
    sounds->RefreshMusic();
    // Turning music off both stops the playback and clears the channel; the next refresh then
    // starts one under a new id.
    EXPECT_EQ(sounds->GetMusicChannel(), -1);
    EXPECT_FALSE(Playing(first));
    save.Music = true;
    sounds->RefreshMusic();
    EXPECT_NE(sounds->GetMusicChannel(), -1);
    EXPECT_NE(sounds->GetMusicChannel(), first);
    EXPECT_TRUE(Playing(sounds->GetMusicChannel()));
}

TEST_F(SoundsFixture, PlayMusicStillRefusedWhenMusicIsOff) {
    save.Music = false;
    sounds->PlayMusic();
    EXPECT_EQ(sounds->GetMusicChannel(), -1);
    EXPECT_TRUE(playbacks->empty());
}

TEST_F(SoundsFixture, MusicVolumeOnlyWhileThereIsMusic) {
    sounds->SetMusicVolume(0.2f); // no channel: nothing to change, nothing played
    // The backend's setVolume adds an entry even for an unknown id, so an empty map also shows
    // that no volume change got through.
    EXPECT_TRUE(playbacks->empty());
    sounds->PlayMusic();
    sounds->SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(PlaybackOf(sounds->GetMusicChannel()).volume, 0.2f);
}

TEST_F(SoundsFixture, BackgroundCutsEverythingAndForegroundRestartsOnlyMusic) {
    sounds->RefreshMusic();
    const int music = sounds->GetMusicChannel();
    const int effect = sounds->Play(SOUND_WIN);
    audio->applicationDidEnterBackground();
    EXPECT_FALSE(Playing(music));
    EXPECT_FALSE(Playing(effect));
    EXPECT_EQ(sounds->GetMusicChannel(), music); // the channel keeps its stale id
    audio->applicationWillEnterForeground();
    // The stale id no longer plays, so the refresh has to start a new playback; going by the id
    // alone, it would leave the game silent.
    sounds->RefreshMusic();
    EXPECT_NE(sounds->GetMusicChannel(), music);
    EXPECT_TRUE(Playing(sounds->GetMusicChannel()));
    EXPECT_FALSE(Playing(effect));
}

TEST_F(SoundsFixture, UnpreloadedNamesDoNotPlay) {
    engine::LogCapture log;
    EXPECT_EQ(audio->Play("nope", false), -1);
    EXPECT_TRUE(log.contains("nope"));
}

TEST(SoundsSingleton, SecondInstanceReplacesTheFirst) {
    engine::LogCapture log;
    Sounds first;
    {
        Sounds second;
        EXPECT_EQ(Sounds::Get(), &second);
        EXPECT_TRUE(log.contains("already existing singleton"));
    }
    // The second instance clears the pointer as it goes and does not hand it back to the first,
    // which is still alive here.
    EXPECT_EQ(Sounds::Get(), nullptr);
}

} // namespace
