// The game signed in to a desktop game-services account: a run leaves its save in the account's
// cloud slot; at the next start a cloud copy with more play time replaces the local save, one
// with less does not (and is then overwritten by the richer local save).
#include "game_OnlineSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace e2e {
namespace {

using namespace online;

// The runs only idle; the account answers from its own thread long before they end.
constexpr const char* IDLE_RUN = "wait 30\n";
// Nothing listens there: no configuration is downloaded.
constexpr const char* NO_CONFIG_SERVER = "http://127.0.0.1:9";

struct Snapshot {
    Json::Value header;
    std::string bytes;
};

class GameOnlineCloudRun : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = dataDir();
        if (_data.empty()) GTEST_SKIP() << "no game data built (QUARN_DATA_DIR)";
    }

    ProcessResult run() {
        ScopedEnv account("QUARN_GPG_ACCOUNT", "player");
        ScopedEnv signIn("QUARN_GPG_SIGNIN", "silent");
        writeFile(dir.file("script.txt"), IDLE_RUN);
        return runQuarn({"--data", _data, "--save-dir", dir.file("save"), "--script", dir.file("script.txt"),
                         "--config-url", NO_CONFIG_SERVER});
    }
    std::string slotFile() const { return dir.file("save/cloud/save.snapshot"); }
    Json::Value localRecord() { return saveRecord(dir.file("save/qrn.sav"), dir); }

    // The slot: a one-line JSON header, then the block.
    Snapshot readSlot() {
        Snapshot slot;
        const std::string file = readFile(slotFile());
        const size_t newline = file.find('\n');
        if (newline == std::string::npos) {
            ADD_FAILURE() << "no slot header in " << slotFile();
            return slot;
        }
        slot.header = parse(file.substr(0, newline));
        slot.bytes = file.substr(newline + 1);
        return slot;
    }
    // The record a block holds, read the way the game reads a save file.
    Json::Value recordOf(const std::string& block) {
        writeFile(dir.file("slot.bin"), block);
        EXPECT_TRUE(runTool("scramble " + dir.file("slot.bin") + " " + dir.file("slot.sav"), "/dev/null"));
        return saveRecord(dir.file("slot.sav"), dir);
    }
    // Puts a copy holding `record` into the account's slot, as another device would have left it.
    void writeSlot(const Json::Value& record) {
        const std::string block = saveBlock(record, dir);
        Json::Value header;
        header["description"] = "another device";
        header["modified_ms"] = Json::Int64(1700000000000);
        header["played_time_ms"] = Json::Int64(record["PlayTime"].asDouble() * 1000);
        header["progress_value"] = 0;
        header["size"] = Json::UInt64(block.size());
        Json::StreamWriterBuilder oneLine;
        oneLine["indentation"] = "";
        writeFile(slotFile(), Json::writeString(oneLine, header) + "\n" + block);
    }
    // The completed flags of the first pack's levels.
    static Json::Value& firstPack(Json::Value& record) {
        return record["game_play_data"]["PackSaves"][0]["Completed"];
    }
    static const Json::Value& firstPack(const Json::Value& record) {
        return record["game_play_data"]["PackSaves"][0]["Completed"];
    }

    TempDir dir;
    std::string _data;
};

TEST_F(GameOnlineCloudRun, TheSlotHoldsTheSaveAndTheCopyWithMorePlayTimeIsAdopted) {
    // First run: nothing in the cloud; quitting saves, and the save reaches the slot.
    ProcessResult r = run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json::Value first = localRecord();
    ASSERT_TRUE(first.isObject());
    const Snapshot slot = readSlot();
    ASSERT_FALSE(slot.bytes.empty());
    EXPECT_EQ(slot.header["size"].asUInt64(), slot.bytes.size());
    const Json::Value uploaded = recordOf(slot.bytes);
    ASSERT_TRUE(uploaded.isObject()) << "the slot holds a valid save block";
    EXPECT_EQ(uploaded["NbRuns"].asInt(), 1);
    EXPECT_DOUBLE_EQ(uploaded["PlayTime"].asDouble(), first["PlayTime"].asDouble());
    EXPECT_NEAR(slot.header["played_time_ms"].asDouble(), first["PlayTime"].asDouble() * 1000, 1);
    ASSERT_TRUE(firstPack(first).isArray() && firstPack(first).size() > 2);

    // Another device played an hour more and finished the first two lessons.
    Json::Value richer = first;
    richer["PlayTime"] = first["PlayTime"].asDouble() + 3600;
    firstPack(richer)[0] = true;
    firstPack(richer)[1] = true;
    writeSlot(richer);
    r = run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Load Cloud save 0"), std::string::npos) << r.err;
    const Json::Value adopted = localRecord();
    EXPECT_TRUE(firstPack(adopted)[0].asBool());
    EXPECT_TRUE(firstPack(adopted)[1].asBool());
    EXPECT_GE(adopted["PlayTime"].asDouble(), richer["PlayTime"].asDouble());

    // A copy with less play time and other progress is not taken; the local save replaces it.
    Json::Value poorer = adopted;
    poorer["PlayTime"] = 5.0;
    firstPack(poorer)[0] = false;
    firstPack(poorer)[1] = false;
    firstPack(poorer)[2] = true;
    writeSlot(poorer);
    r = run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Keep current save"), std::string::npos) << r.err;
    const Json::Value kept = localRecord();
    EXPECT_TRUE(firstPack(kept)[0].asBool());
    EXPECT_TRUE(firstPack(kept)[1].asBool());
    EXPECT_FALSE(firstPack(kept)[2].asBool());
    EXPECT_GE(kept["PlayTime"].asDouble(), adopted["PlayTime"].asDouble());
    const Json::Value replaced = recordOf(readSlot().bytes);
    EXPECT_DOUBLE_EQ(replaced["PlayTime"].asDouble(), kept["PlayTime"].asDouble());
    EXPECT_FALSE(firstPack(replaced)[2].asBool());
}

TEST_F(GameOnlineCloudRun, ADamagedSlotIsKeptAsideAndTheLoadIsRetriedUntilTheSaveReachesTheCloud) {
    // A slot file cut short in its header: not a copy the account can read, maybe the only one.
    const std::string damaged = "{\"description\":\"another device\",\"played_time_ms\":36000";
    std::filesystem::create_directories(dir.file("save/cloud"));
    writeFile(slotFile(), damaged);
    ProcessResult r = run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(slotFile() + ".damaged"), damaged) << "kept aside as it was";
    EXPECT_NE(r.err.find("trying again"), std::string::npos) << r.err;
    // The retry read the fresh slot, the comparison was made, and the save went out at the end.
    const Snapshot slot = readSlot();
    const Json::Value uploaded = recordOf(slot.bytes);
    ASSERT_TRUE(uploaded.isObject()) << "the slot holds the local save";
    EXPECT_DOUBLE_EQ(uploaded["PlayTime"].asDouble(), localRecord()["PlayTime"].asDouble());
}

} // namespace
} // namespace e2e
