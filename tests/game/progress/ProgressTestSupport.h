#pragma once

#include "game/progress/SaveData.h"
#include "game/progress/SaveServices.h"
#include "game/puzzle/PackDef.h"

#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"

#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace progress_test {

// A fresh directory that is the writable path while it lives.
class TempSaveDir {
  public:
    TempSaveDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-progress-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        _path = made ? std::string(made) + "/" : std::string();
        engine::FileUtils::getInstance()->setWritablePath(_path);
    }
    ~TempSaveDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
        engine::FileUtils::reset();
    }
    TempSaveDir(const TempSaveDir&) = delete;
    TempSaveDir& operator=(const TempSaveDir&) = delete;

    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return _path + name; }
    // Every file in the directory.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

  private:
    std::string _path;
};

// A level with just an id: the progress code never looks at the strands.
inline LevelDef Level(const std::string& id) {
    LevelDef level;
    level.id = id;
    return level;
}

inline PackDef Pack(const std::string& name, std::vector<std::string> ids, uint32_t toUnlock = 0) {
    PackDef pack;
    pack.name = name;
    pack.levels_to_unlock = toUnlock;
    for (const std::string& id : ids)
        pack.levels.push_back(Level(id));
    return pack;
}

// Installs a pack table (and a fixed device language) for one test, restoring the global state
// afterwards. The default table: pack "a" with the four tutorials and two more levels, pack "b"
// with three levels opening after one completion, pack "c" with two levels opening after five.
class ProgressFixture : public ::testing::Test {
  protected:
    static constexpr int32_t DEVICE_LANGUAGE = 2;

    void SetUp() override {
        _savedPacks = std::move(PackDefs::Packs);
        PackDefs::Packs = {
            Pack("a", {"tuto_ins", "tuto_del", "tuto_sub", "tuto_inv", "a4", "a5"}),
            Pack("b", {"b0", "b1", "b2"}, 1),
            Pack("c", {"c0", "c1"}, 5),
        };
        engine::Device::setLanguageOverride(DEVICE_LANGUAGE);
        SaveServices::Clear();
    }
    void TearDown() override {
        PackDefs::Packs = std::move(_savedPacks);
        engine::Device::clearLanguageOverride();
        SaveServices::Clear();
    }

    static void NoPacks() { PackDefs::Packs.clear(); }

    // A block holding the text, as the save files and the cloud keep it (unscrambled).
    static std::vector<uint8_t> Block(const std::string& json) { return kvSave::MakeBlock(json); }

    // Loads a record from JSON text through an in-memory store.
    static bool LoadFromJson(SaveData& save, const std::string& json) {
        std::vector<uint8_t> bytes = Block(json);
        kvSaveRWWrapperVector store(bytes);
        return save.LoadGame(store);
    }

  private:
    std::vector<PackDef> _savedPacks;
};

} // namespace progress_test
