#include "kvlib/data/kvGenerics.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSerializer.h"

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
[[noreturn]] void SaveForever(std::atomic<int32_t>* completed, std::atomic<int32_t>* started = nullptr) {
    alarm(30); // never outlive a parent that stopped waiting
    kvSaveRWWrapperFilename store("crash", KVFILE_SCRAMBLED);
    Progress record;
    if (!kvSave::Load(store, record)) {
        _exit(3);
    }
    if (started) started->store(record.generation);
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

namespace {

bool IsGoodFile(const std::string& path) {
    std::vector<uint8_t> block;
    Progress record;
    return kvGenerics::LoadFile(path, block, KVFILE_SCRAMBLED) && kvSave::IsValidBlock(block, record);
}

// Damage that the check bytes do not see (the same bit flipped 30 bytes apart), a cut, or one flip.
void Damage(const std::string& path, int how) {
    std::vector<uint8_t> block;
    if (!kvGenerics::LoadFile(path, block, KVFILE_SCRAMBLED) || block.size() < 40) return;
    if (how == 0) {
        block[1] ^= 0x10;
        block[31] ^= 0x10;
    } else if (how == 1) {
        block.resize(block.size() / 2);
    } else {
        block[block.size() / 2] ^= 0x01;
    }
    kvGenerics::SaveFile(path, block, KVFILE_SCRAMBLED);
}

} // namespace

// Before every run of the saver one of the three files is damaged; killed at any moment after,
// the save still loads the last one completed or the one being written, and a damaged current
// file never takes the good previous copy's place.
TEST(kvSaveCrash, ADamagedCopyAndAKillNeverCostMoreThanTheSaveBeingWritten) {
    TempDirectory dir;
    kvSaveRWWrapperFilename store("crash", KVFILE_SCRAMBLED);
    Progress first;
    first.Fill(0);
    ASSERT_TRUE(kvSave::Save(store, first));
    ASSERT_TRUE(kvSave::Save(store, first));

    void* shared = mmap(nullptr, 2 * sizeof(std::atomic<int32_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* completed = new (shared) std::atomic<int32_t>(0);
    auto* started = new (static_cast<std::atomic<int32_t>*>(shared) + 1) std::atomic<int32_t>(-1);

    std::random_device device;
    uint32_t seed = device();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, MAX_DELAY_MICROS);
    std::uniform_int_distribution<int> pick(0, 2);
    const std::string files[] = {dir.File("crash.sav"), dir.File("crashnew.sav"),
                                 dir.File("crashprevious.sav")};
    int keptAside = 0;

    for (int kill = 0; kill < KILLS; ++kill) {
        // One damaged copy at a time: a damaged file the saver has not yet replaced stays the only one.
        bool allGood = true;
        for (const std::string& file : files)
            allGood = allGood && (!std::filesystem::exists(file) || IsGoodFile(file));
        const int which = pick(random);
        if (allGood) Damage(files[which], pick(random));
        // What the saver will load, as this process sees it before the saver starts.
        Progress expectedStart;
        ASSERT_TRUE(kvSave::Load(store, expectedStart)) << "kill " << kill << ", seed " << seed;
        completed->store(expectedStart.generation);
        started->store(-1);
        const bool previousWasGood = IsGoodFile(files[2]);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveForever(completed, started);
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
            << "loaded " << loaded.generation << " after completing " << last << ", damaged file " << which
            << ", kill " << kill << ", seed " << seed;
        ASSERT_TRUE(loaded.Consistent()) << "kill " << kill << ", seed " << seed;
        // A good previous copy is only ever replaced by a good current one.
        if (previousWasGood && std::filesystem::exists(files[2])) {
            ASSERT_TRUE(IsGoodFile(files[2]))
                << "damaged file " << which << ", kill " << kill << ", seed " << seed;
        }
        keptAside += std::filesystem::exists(dir.File("crashdamaged.sav")) ? 1 : 0;
        std::filesystem::remove(dir.File("crashdamaged.sav"));
    }
    RecordProperty("runs_that_kept_a_damaged_current_file_aside", keptAside);
    munmap(shared, 2 * sizeof(std::atomic<int32_t>));
}
