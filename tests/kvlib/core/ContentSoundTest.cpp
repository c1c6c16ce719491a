/*
 * Checks that loading a sound content item preloads its file through the audio service, and that
 * the service can then play it by its short name. A recording backend stands in for real playback
 * and appends the preload and play calls to a vector shared with the test, so their order and
 * paths can be compared exactly.
 */
#include "kvlib/core/kvAudio.h"
#include "kvlib/core/kvContentSound.h"

#include "tests/kvlib/data/TempDirectory.h"

#include "engine/core/Log.h"
#include "engine/io/AudioBackend.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps the files it was given; every playback sounds until stopped.
class RecordingBackend : public engine::AudioBackend {
  public:
    // The list is shared because the backend itself is handed over to the engine, while the test
    // goes on reading and clearing it.
    explicit RecordingBackend(std::shared_ptr<std::vector<std::string>> files) : _files(std::move(files)) {}
    const char* getName() const override { return "recording"; }
    bool preload(const std::string& path) override {
        _files->push_back("preload " + path);
        return true;
    }
    void uncache(const std::string&) override {}
    void uncacheAll() override {}
    bool play(int id, const std::string& path, bool, float) override {
        _files->push_back("play " + path);
        _active.insert(id);
        return true;
    }
    void setVolume(int, float) override {}
    void stop(int id) override { _active.erase(id); }
    void pause(int) override {}
    void resume(int) override {}
    bool isActive(int id) override { return _active.count(id) > 0; }

  private:
    std::shared_ptr<std::vector<std::string>> _files;
    std::set<int> _active;
};

// A sound declared as a content item is preloaded by the audio service under its short name, so
// the service then plays it by that name, from its file.
TEST(ContentSound, PreloadsThroughTheAudioServiceWhichThenPlaysIt) {
    TempDirectory dir;
    std::filesystem::create_directories(dir.File("sounds"));
    engine::FileUtils::getInstance()->setResourceRoot(dir.Path());
    auto files = std::make_shared<std::vector<std::string>>();
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<RecordingBackend>(files));
    engine::LogCapture logs;
    kvAudio audio;
    for (const std::string name : {"win", "music"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.File("sounds/" + name + ".ogg");
        // The temporary stream closes the file at the end of this statement, so it is on disk
        // before Load() runs.
        std::ofstream(file) << "OggS";
        // Drops the calls recorded for the previous name; the comparison below expects one preload
        // and one play.
        files->clear();
        kvContentSound sound(name, true);
        sound.Load();
        EXPECT_TRUE(sound.IsLoaded());
        EXPECT_EQ(audio.GetFiles().count(name), 1u);
        const int id = audio.Play(name, false);
        EXPECT_NE(id, engine::AudioEngine::INVALID_AUDIO_ID) << logs.text();
        EXPECT_TRUE(audio.IsPlaying(id));
        EXPECT_EQ(*files, (std::vector<std::string>{"preload " + file, "play " + file}));
    }
    // The engine is a shared instance, so it must not keep this test's backend for later tests.
    engine::AudioEngine::reset();
}

} // namespace
