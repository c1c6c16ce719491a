/*
 * Runs LevelsLoader on small files written to a temporary directory and checks what reaches the
 * global table PackDefs::Packs. The fixture moves that table aside before each test and puts it
 * back afterwards, so a test sees just the packs it loads. Text goes through WritePacked or
 * WritePlain to a path, Load reads that path, and the assertions look at the table, the captured
 * log or a GamePlayData used with the table. Because loading appends, the expected pack counts
 * depend on the table starting empty.
 */
#include "game/levels/LevelsLoader.h"
#include "game/progress/GamePlayData.h"
#include "game/puzzle/PackDef.h"

#include "kvlib/data/kvFileFormat.h"
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gives each test an empty pack table and a directory for its levels files.
class LevelsLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _savedPacks = std::move(PackDefs::Packs);
        // A moved-from vector is valid but its contents are unspecified, so the clear is what
        // guarantees an empty table.
        PackDefs::Packs.clear();
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-levels-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so it needs a mutable
        // buffer, not a literal.
        char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        _dir = std::string(made) + "/";
    }
    void TearDown() override {
        PackDefs::Packs = std::move(_savedPacks);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    // Writes the text in the packed format the game ships; returns the absolute path.
    std::string WritePacked(const std::string& name, const std::string& text) {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        // The bytes are encoded in place here, so SaveFile is told KVFILE_PLAIN; passing
        // KVFILE_PACKED there as well would ask for a second encoding.
        EXPECT_TRUE(kvGenerics::EncodeKV(bytes, KVFILE_PACKED));
        std::string path = _dir + name;
        EXPECT_TRUE(kvGenerics::SaveFile(path, bytes, KVFILE_PLAIN));
        return path;
    }
    std::string WritePlain(const std::string& name, const std::string& text) {
        std::string path = _dir + name;
        EXPECT_TRUE(kvGenerics::SaveFile(path, text, KVFILE_PLAIN));
        return path;
    }

    // The loader dies at the end of the call and the packs stay in the table. IsLoaded is expected
    // even for files that yield no packs, so it says that loading finished, not that it found
    // something.
    static void Load(const std::string& path) {
        LevelsLoader loader(path);
        loader.Load();
        EXPECT_TRUE(loader.IsLoaded()) << path;
    }

  private:
    std::vector<PackDef> _savedPacks;
    std::string _dir;
};

// The first level lists one kind of mutation and the second lists all four, with ins at 0, so a
// missing kind and an explicit zero both occur.
const char* const TWO_PACKS = R"({
  // comments are allowed
  "packs": [
    {"name": "a", "levels_to_unlock": 0, "levels": [
      {"left": "AC", "right": "ACC", "id": "tuto_ins", "diff": 0, "number": 1, "muts": {"ins": 1}},
      {"left": "GT", "right": "TG", "id": "p0", "diff": 1, "number": 2,
       "muts": {"ins": 0, "del": 1, "sub": 2, "inv": 3}}
    ]},
    {"name": "b", "levels_to_unlock": 2, "levels": [
      {"left": "TTA", "right": "A", "id": "q0", "diff": 4, "number": 3, "muts": {"del": 2}}
    ]}
  ]
})";

} // namespace

TEST_F(LevelsLoaderTest, IsAKeptItemNamedAfterItsFile) {
    LevelsLoader loader;
    EXPECT_EQ(loader.GetPath(), "levels/levels.json.kvz");
    EXPECT_EQ(loader.GetName(), "levels/levels.json.kvz");
    EXPECT_TRUE(loader.GetKeep());
    EXPECT_FALSE(loader.IsLoaded());
}

TEST_F(LevelsLoaderTest, FillsThePackTableFromThePackedFile) {
    Load(WritePacked("levels.json.kvz", TWO_PACKS));
    ASSERT_EQ(PackDefs::Packs.size(), 2u);
    const PackDef& a = PackDefs::Packs[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.levels_to_unlock, 0u);
    ASSERT_EQ(a.levels.size(), 2u);
    EXPECT_EQ(DNAToString(a.levels[0].left), "AC");
    EXPECT_EQ(DNAToString(a.levels[0].right), "ACC");
    EXPECT_EQ(a.levels[0].id, "tuto_ins");
    EXPECT_EQ(a.levels[0].Allowed(Mutation::INS), 1);
    EXPECT_EQ(a.levels[0].Allowed(Mutation::INV), 0) << "a kind missing from muts is unavailable";
    EXPECT_EQ(a.levels[1].Allowed(Mutation::INV), 3);
    EXPECT_EQ(a.levels[1].diff, Difficulty(1));
    EXPECT_EQ(a.levels[1].number, 2u);
    const PackDef& b = PackDefs::Packs[1];
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(b.levels_to_unlock, 2u);
    ASSERT_EQ(b.levels.size(), 1u);
    EXPECT_EQ(b.levels[0].diff, Difficulty(4));
}

TEST_F(LevelsLoaderTest, AppendsToWhatIsAlreadyLoaded) {
    std::string path = WritePacked("levels.json.kvz", TWO_PACKS);
    Load(path);
    // A second load of the same file adds 2 packs to the 2 present, so index 2 is pack "a" again.
    Load(path);
    ASSERT_EQ(PackDefs::Packs.size(), 4u);
    EXPECT_EQ(PackDefs::Packs[2].name, "a");
}

TEST_F(LevelsLoaderTest, FilesThatYieldNoPacks) {
    struct Case {
        const char* what;
        std::string path;
        // True where the text was unpacked but is not valid JSON; the other cases must stay free
        // of the parse message.
        bool parseError = false;
    };
    const std::vector<Case> cases = {
        {"missing file", "levels/none.json.kvz"},
        {"empty file", WritePlain("empty.kvz", "")},
        {"plain JSON, not packed", WritePlain("plain.kvz", TWO_PACKS)},
        {"malformed JSON", WritePacked("broken.kvz", R"({"packs": [{"name": "a", )"), true},
        {"empty packed text", WritePacked("blank.kvz", "")},
        {"no packs array", WritePacked("object.kvz", R"({"packs": {"name": "a"}})")},
        // Once a start-up abort: the parser recursed until it threw.
        {"nested five thousand deep", WritePacked("deep.kvz", "{\"packs\": " + std::string(5000, '[')), true},
        {"far larger than levels can be",
         WritePlain("huge.kvz", std::string(LevelsLoader::MAX_FILE_SIZE + 1, 'x'))},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message logged by an earlier one cannot satisfy this
        // one's checks.
        engine::LogCapture log;
        Load(c.path);
        EXPECT_TRUE(PackDefs::Packs.empty()) << c.what;
        EXPECT_EQ(log.contains("does not parse"), c.parseError) << c.what << ": " << log.text();
        // The log names the file, whatever went wrong.
        EXPECT_TRUE(log.contains("levels file " + c.path)) << c.what << ": " << log.text();
    }
}

TEST_F(LevelsLoaderTest, WithoutPacksTheFirstLevelIsAskedForSafely) {
    Load("levels/none.json.kvz");
    GamePlayData progress;
    // With an empty table there is no pack 0 to record against, so the call must leave no trace
    // for the queries below.
    progress.SetLevelCompleted(0, 0);
    EXPECT_FALSE(progress.IsLevelCompleted(0, 0));
    EXPECT_EQ(progress.GetNbCompletedLevels(0), 0u);
    EXPECT_FALSE(progress.AreTutoLevelsCompleted());
    EXPECT_EQ(progress.FindFirstNotCompletedPack(), GamePlayData::ALL_PACKS);
}
