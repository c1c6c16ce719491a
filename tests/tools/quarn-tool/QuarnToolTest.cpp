/*
 * Tests the command-line tool from outside by running the built program as a child process and
 * checking its exit code, its output and the files it writes. The results are compared with what
 * the kvlib library itself loads or saves, so the tool and the game must agree on the formats, not
 * merely the tool with itself. The fixture supplies a temporary directory, helpers to write and
 * read files there, and the call that runs the program. The last test goes through bad input and
 * wrong arguments, where the exit code, the wording and the absence of an output file all matter.
 */
#include "kvlib/data/kvGenerics.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSerializable.h"
#include "kvlib/save/kvSerializer.h"

#include "tests/kvlib/data/TempDirectory.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// What one run left behind. A child ended by a signal has crashed set and keeps the exit code -1,
// so a crash cannot be mistaken for an ordinary failure.
struct ToolRun {
    bool crashed = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads in binary, so line ends and zero bytes come through unchanged. A file that cannot be
// opened gives an empty text, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class QuarnTool : public ::testing::Test {
  protected:
    // Runs the built program with the given arguments.
    ToolRun Tool(const std::vector<std::string>& args) {
        // Output goes to files, not pipes: a full pipe would block the child while the parent
        // waits for it to end. The next run overwrites both files, so their text is copied into
        // the result.
        std::string outPath = _dir.File("stdout.txt");
        std::string errPath = _dir.File("stderr.txt");
        pid_t child = fork();
        if (child == 0) {
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            std::string program = QUARN_TOOL_PATH;
            argv.push_back(program.data());
            // execv wants writable char pointers, so the arguments are copied first. The vector is
            // not resized afterwards, which keeps the pointers taken from it valid.
            std::vector<std::string> copies = args;
            for (std::string& arg : copies) {
                argv.push_back(arg.data());
            }
            // The argument list must end in a null pointer, as execv has no other way to find its
            // end.
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if the program could not be started. _exit leaves at once, without
            // running the exit handlers or flushing the buffers that the child inherited from the
            // test process.
            _exit(127);
        }
        int status = 0;
        // The files are read only after the child has ended, when its output is complete.
        waitpid(child, &status, 0);
        ToolRun run;
        run.crashed = WIFSIGNALED(status);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Slurp(outPath);
        run.err = Slurp(errPath);
        return run;
    }

    std::string Write(const std::string& name, const std::string& content) {
        std::string path = _dir.File(name);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the tool is run on it.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string WriteBytes(const std::string& name, const Bytes& bytes) {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    Bytes Read(const std::string& path) {
        std::string text = Slurp(path);
        return Bytes(text.begin(), text.end());
    }

    TempDirectory _dir;
};

// Tests compare parsed values, so spacing and the order of keys do not matter. Text that does not
// parse fails the test and is shown.
Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

// A small record saved and loaded through the library. The names registered in the constructor are
// the JSON keys, so they must match those written in the tests.
class Settings : public kvSerializable {
  public:
    bool sound = true;
    int32_t runs = 0;
    std::vector<std::string> completed;
    Settings() {
        _AddField("Sound", sound);
        _AddField("NbRuns", runs);
        _AddField("Completed", completed);
    }
};

} // namespace

TEST_F(QuarnTool, PackProducesWhatTheGameReadsAndUnpackReverses) {
    // The 2000 spaces give the packer something to shrink, which the size check below relies on.
    std::string content = R"({"packs":[{"name":"tutorial","levels":[]}]})" + std::string(2000, ' ') + "\n";
    std::string source = Write("levels.json", content);
    std::string packed = _dir.File("levels.json.kvz");
    ToolRun pack = Tool({"pack", source, packed});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_EQ(pack.err, "");

    Bytes loaded;
    // The library unpacks the file on its own here. Checking only against the tool's unpack would
    // miss a mistake that both commands share.
    ASSERT_TRUE(kvGenerics::LoadFile(packed, loaded, KVFILE_PACKED));
    EXPECT_EQ(std::string(loaded.begin(), loaded.end()), content);
    EXPECT_LT(Read(packed).size(), content.size());

    std::string unpacked = _dir.File("back.json");
    ToolRun unpack = Tool({"unpack", packed, unpacked});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    EXPECT_EQ(Slurp(unpacked), content);
}

TEST_F(QuarnTool, ScrambleIsTheGamesFormatAndItsOwnInverse) {
    std::string source = Write("plain.txt", "hello scrambled world");
    std::string scrambled = _dir.File("scrambled.bin");
    std::string back = _dir.File("back.txt");
    ASSERT_EQ(Tool({"scramble", source, scrambled}).exitCode, 0);
    std::string loaded;
    ASSERT_TRUE(kvGenerics::LoadFile(scrambled, loaded, KVFILE_SCRAMBLED));
    EXPECT_EQ(loaded, "hello scrambled world");
    // The same command is run on its own result: scrambling twice must give back the plain text.
    ASSERT_EQ(Tool({"scramble", scrambled, back}).exitCode, 0);
    EXPECT_EQ(Slurp(back), "hello scrambled world");
}

TEST_F(QuarnTool, SaveWriteMakesASaveTheGameLoadsAndSaveShowPrintsIt) {
    // "Extra" has no field in Settings. Loading must accept the save all the same, and save-show
    // must still print it.
    std::string json =
        Write("record.json", R"({"NbRuns": 5, "Sound": false, "Completed": ["a", "b"], "Extra": {}})");
    ToolRun write = Tool({"save-write", json, _dir.File("quarn.sav")});
    ASSERT_EQ(write.exitCode, 0) << write.err;

    // The store gets a bare name while the tool got the full path of quarn.sav; the two must meet
    // at the same file for the load to succeed.
    kvSaveRWWrapperFilename store("quarn", KVFILE_SCRAMBLED);
    Settings settings;
    ASSERT_TRUE(kvSave::Load(store, settings));
    EXPECT_EQ(settings.runs, 5);
    EXPECT_FALSE(settings.sound);
    EXPECT_EQ(settings.completed, (std::vector<std::string>{"a", "b"}));

    ToolRun show = Tool({"save-show", _dir.File("quarn.sav")});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(ParseJson(show.out), ParseJson(Slurp(json)));
}

// The other direction: the library writes the save and the tool reads it. Sound is left at its
// default, so the output must also hold fields that were never set.
TEST_F(QuarnTool, SaveShowReadsTheGamesOwnSaves) {
    Settings settings;
    settings.runs = 12;
    settings.completed = {"x"};
    kvSaveRWWrapperFilename store("game", KVFILE_SCRAMBLED);
    ASSERT_TRUE(kvSave::Save(store, settings));
    ToolRun show = Tool({"save-show", _dir.File("game.sav")});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(ParseJson(show.out), ParseJson(kvSerializer::Serialize(settings)));
}

TEST_F(QuarnTool, CsvDumpShowsTheCellsOfEachRow) {
    // Covers a comma and doubled quotes inside a quoted cell, both kinds of line end, an empty
    // line, a line break inside quotes and a last row without a line end.
    std::string csv =
        Write("t.csv", "id,\"a, \"\"quoted\"\" cell\",x\r\n\nmulti,\"two\nlines\"\ncaf\xc3\xa9");
    ToolRun dump = Tool({"csv-dump", csv});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    std::vector<Json::Value> rows;
    std::istringstream lines(dump.out);
    // The tool prints one JSON array per row. The break inside a cell is escaped there, so reading
    // line by line still gives four rows, the empty line being a row with one empty cell.
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(ParseJson(line));
    }
    ASSERT_EQ(rows.size(), 4u) << dump.out;
    EXPECT_EQ(rows[0], ParseJson(R"(["id","a, \"quoted\" cell","x"])"));
    EXPECT_EQ(rows[1], ParseJson(R"([""])"));
    EXPECT_EQ(rows[2], ParseJson(R"(["multi","two\nlines"])"));
    EXPECT_EQ(rows[3][0].asString(), "caf\xc3\xa9");
    // Text is printed as UTF-8, readable by eye.
    EXPECT_NE(dump.out.find("caf\xc3\xa9"), std::string::npos);
}

TEST_F(QuarnTool, BadInputGivesOneLineNamingTheFileAndTheReason) {
    std::string garbage = Write("garbage.bin", "this is no packed file and no save");
    std::string empty = Write("empty.txt", "");
    std::string tiny = Write("tiny.sav", "ab");
    Bytes packedBytes(3000, 'z');
    kvGenerics::EncodeKV(packedBytes, KVFILE_PACKED);
    // Three bytes are cut from the end of a properly packed file, so its beginning is still right.
    std::string truncated = WriteBytes("truncated.kvz", Bytes(packedBytes.begin(), packedBytes.end() - 3));
    Bytes block = kvSave::MakeBlock("{\"NbRuns\":1}\n");
    Bytes flipped = block;
    // One bit is flipped before scrambling. The file then unscrambles normally, and only the
    // integrity check can notice the damage.
    flipped[4] ^= 0x08;
    kvGenerics::EncodeKV(flipped, KVFILE_SCRAMBLED);
    std::string damaged = WriteBytes("damaged.sav", flipped);
    // The block is well made, so it passes the integrity check and fails only when its text is
    // read as JSON.
    Bytes notJson = kvSave::MakeBlock("not json\n");
    kvGenerics::EncodeKV(notJson, KVFILE_SCRAMBLED);
    std::string notJsonSave = WriteBytes("notjson.sav", notJson);
    // Five thousand open brackets would drive a recursive parser very deep. The tool must answer
    // with a message, not crash.
    Bytes deepBlock = kvSave::MakeBlock(std::string(5000, '[') + "\n");
    kvGenerics::EncodeKV(deepBlock, KVFILE_SCRAMBLED);
    std::string deepSave = WriteBytes("deep.sav", deepBlock);
    std::string deepJson = Write("deep.json", "{\"a\": " + std::string(5000, '['));
    // Far larger than any save: refused before it is read.
    std::string hugeSave = WriteBytes("huge.sav", Bytes(kvSaveRWWrapperFilename::MAX_FILE_SIZE + 1, 'x'));
    std::string badJson = Write("bad.json", "{\"a\": ");
    std::string arrayJson = Write("array.json", "[1, 2]");
    std::string okJson = Write("ok.json", "{}");
    std::string missing = _dir.File("missing.kvz");
    std::string out = _dir.File("out.bin");
    std::string unwritable = _dir.File("no/such/dir/out.bin");

    // Exit code 1 means a file could not be used, and the message must name it. Exit code 2 means
    // wrong arguments, where no file is to blame and the field stays empty.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string file;
        std::string reason;
    };
    // An empty reason matches any text, so for "levels verify" only the exit code, the file name
    // and the single line are checked.
    const Case cases[] = {
        {{"pack", missing, out}, 1, missing, "no such file"},
        {{"pack", _dir.Path(), out}, 1, _dir.Path(), "is a directory"},
        {{"pack", empty, out}, 1, empty, "empty"},
        {{"pack", garbage, unwritable}, 1, unwritable, "cannot write"},
        {{"unpack", garbage, out}, 1, garbage, "not a packed file"},
        {{"unpack", truncated, out}, 1, truncated, "not a packed file"},
        {{"scramble", missing, out}, 1, missing, "no such file"},
        {{"save-show", garbage}, 1, garbage, "integrity check failed"},
        {{"save-show", tiny}, 1, tiny, "too short"},
        {{"save-show", damaged}, 1, damaged, "integrity check failed"},
        {{"save-show", notJsonSave}, 1, notJsonSave, "not JSON"},
        {{"save-show", deepSave}, 1, deepSave, "nesting deeper than"},
        {{"save-show", hugeSave}, 1, hugeSave, "too large"},
        {{"save-write", deepJson, out}, 1, deepJson, "nesting deeper than"},
        {{"levels", "verify", deepJson}, 1, deepJson, ""},
        {{"levels", "analyze", deepJson}, 1, deepJson, "not a levels file"},
        {{"save-write", badJson, out}, 1, badJson, "not valid JSON"},
        {{"save-write", arrayJson, out}, 1, arrayJson, "must be a JSON object"},
        {{"save-write", okJson, unwritable}, 1, unwritable, "cannot write"},
        {{"csv-dump", missing}, 1, missing, "no such file"},
        {{"pack", garbage}, 2, "", "usage"},
        {{"save-show"}, 2, "", "usage"},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{}, 2, "", "usage"},
    };
    for (const Case& c : cases) {
        std::string label = c.args.empty() ? "(no arguments)" : c.args[0] + " " + c.reason;
        ToolRun run = Tool(c.args);
        EXPECT_FALSE(run.crashed) << label;
        EXPECT_EQ(run.exitCode, c.exitCode) << label << ": " << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << label << ": " << run.err;
        if (c.exitCode == 1) {
            EXPECT_NE(run.err.find(c.file + ": "), std::string::npos) << label << ": " << run.err;
            // The first line break must be the last character, which means one complete line and
            // nothing after it.
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << label << " prints one line: " << run.err;
        }
        // All cases share this output path, and no failing command may create it. Once one does,
        // the later cases fail here too, so the first label reported is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(out)) << label << " left an output behind";
    }
}
