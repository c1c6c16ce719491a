#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"

#include "tests/kvlib/data/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Big enough that a write takes a while; every line carries the generation, so a record that
// mixes two saves is caught.
class Progress : public kvSerializable {
  public:
    int32_t generation = -1;
    std::vector<std::string> lines;
    Progress() {
        _AddField("generation", generation);
        _AddField("lines", lines);
    }
    void Fill(int32_t g) {
        generation = g;
        lines.assign(300, "generation " + std::to_string(g) + std::string(60, 'x'));
    }
    bool Consistent() const {
        Progress expected;
        expected.Fill(generation);
        return lines == expected.lines;
    }
};

constexpr int KILLS = 250;
constexpr int MAX_DELAY_MICROS = 10000;

// Saves generation after generation, continuing from what is on disk, until it is killed.
[[noreturn]] void SaveForever(std::atomic<int32_t>* completed) {
    alarm(30); // never outlive a parent that stopped waiting
    kvSaveRWWrapperFilename store("crash", KVFILE_SCRAMBLED);
    Progress record;
    if (!kvSave::Load(store, record)) {
        _exit(3);
    }
    for (int32_t g = record.generation + 1;; ++g) {
        record.Fill(g);
        if (!kvSave::Save(store, record)) {
            _exit(4);
        }
        completed->store(g);
    }
}

} // namespace

TEST(kvSaveCrash, KilledAtRandomMomentsTheSaveAlwaysLoadsTheLastOrTheOneBefore) {
    TempDirectory dir;
    kvSaveRWWrapperFilename store("crash", KVFILE_SCRAMBLED);
    Progress first;
    first.Fill(0);
    ASSERT_TRUE(kvSave::Save(store, first));

    void* shared = mmap(nullptr, sizeof(std::atomic<int32_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* completed = new (shared) std::atomic<int32_t>(0);

    std::random_device device;
    uint32_t seed = device();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, MAX_DELAY_MICROS);
    int midSave = 0;

    for (int kill = 0; kill < KILLS; ++kill) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveForever(completed);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver stopped by itself (exit " << WEXITSTATUS(status) << "), seed " << seed;

        int32_t last = completed->load();
        Progress loaded;
        ASSERT_TRUE(kvSave::Load(store, loaded)) << "kill " << kill << ", seed " << seed;
        ASSERT_TRUE(loaded.generation == last || loaded.generation == last + 1)
            << "loaded " << loaded.generation << " after completing " << last << ", kill " << kill
            << ", seed " << seed;
        ASSERT_TRUE(loaded.Consistent()) << "kill " << kill << ", seed " << seed;
        midSave += loaded.generation == last + 1 ? 1 : 0;
        // What is on disk is where the next saver goes on from.
        completed->store(loaded.generation);
    }
    RecordProperty("kills_with_the_newest_save_not_yet_reported", midSave);
    munmap(shared, sizeof(std::atomic<int32_t>));
}
