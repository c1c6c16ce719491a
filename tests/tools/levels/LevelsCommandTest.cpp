/*
 * Runs quarn-tool as a child process and checks what its levels verify and levels solve commands
 * print and return. Each test works in a temporary directory of its own: Write puts the input
 * there, Tool sends the program's stdout and stderr to files beside it, and the test then compares
 * the exit code and both texts. The codes expected are 0 for success, 1 for a failed check, an
 * unreadable file or an unsolvable level, and 2 for wrong usage. Printed solutions are replayed
 * with the game's own move code, so they are judged by length and effect rather than against one
 * fixed answer.
 */
#include "game/puzzle/Move.h"

#include "kvlib/data/kvGenerics.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace levels {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline yields no extra line after a final newline, so two terminated lines count as two and
    // an empty text as none. The zero-move solve case relies on the latter.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LevelsCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test processes that run at the same time out of
        // each other's files.
        _dir = std::filesystem::temp_directory_path() /
               ("quarn-levels-" + std::to_string(getpid()) + "-" + info->name());
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    std::string Write(const std::string& name, const std::string& content) {
        const std::filesystem::path path = _dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Tool starts the program that reads it.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Arguments go straight to execv without a shell, so none needs quoting. They are taken by
    // value because argv needs pointers to mutable characters, and these strings own that memory
    // until execv replaces the child.
    ToolRun Tool(std::vector<std::string> args) {
        const std::string outPath = (_dir / "stdout.txt").string(), errPath = (_dir / "stderr.txt").string();
        const pid_t child = fork();
        if (child == 0) {
            // O_TRUNC matters because a test may call Tool several times: without it, a short
            // output would keep the tail of a longer earlier one.
            dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            std::string program = QUARN_TOOL_PATH;
            std::vector<char*> argv{program.data()};
            for (std::string& arg : args)
                argv.push_back(arg.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if execv fails. _exit ends the child at once, without running the exit
            // handlers or flushing the stdio buffers it inherited from the test process, and 127
            // matches no code the tests expect.
            _exit(127);
        }
        int status = 0;
        // The output files are read only after the child has ended, when they are complete.
        waitpid(child, &status, 0);
        // A child ended by a signal has no exit code and gives -1, which fails every exit code
        // check here.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(outPath), Slurp(errPath)};
    }

    std::filesystem::path _dir;
};

// Two packs: the tutorials with one more level, and one level that needs the swap-then-insert order.
const char* const GOOD = R"json({"packs": [
  {"name": "1", "levels_to_unlock": 0, "levels": [
    {"id": "tuto_ins", "left": "ACGT", "right": "ACCGT", "diff": 0, "number": 1, "muts": {"ins": 1, "del": 0, "sub": 0, "inv": 0}},
    {"id": "tuto_del", "left": "ACGT", "right": "ACT", "diff": 0, "number": 2, "muts": {"ins": 0, "del": 1, "sub": 0, "inv": 0}},
    {"id": "tuto_sub", "left": "ACGT", "right": "ACAT", "diff": 0, "number": 3, "muts": {"ins": 0, "del": 0, "sub": 1, "inv": 0}},
    {"id": "tuto_inv", "left": "ACGTCA", "right": "ACGCTA", "diff": 0, "number": 4, "muts": {"ins": 0, "del": 0, "sub": 0, "inv": 1}},
    {"id": "move_a", "left": "ATTT", "right": "TTTA", "diff": 1, "number": 5, "muts": {"ins": 1, "del": 1, "sub": 0, "inv": 0}}
  ]},
  {"name": "2", "levels_to_unlock": 2, "levels": [
    {"id": "order", "left": "CA", "right": "AGC", "diff": 2, "number": 1, "muts": {"ins": 1, "del": 0, "sub": 0, "inv": 1}}
  ]}
]})json";

TEST_F(LevelsCommand, VerifyPrintsEveryLevelWithItsShortestLength) {
    const ToolRun run = Tool({"levels", "verify", Write("levels.json", GOOD)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    // Five levels in the first pack, one in the second, and one further line whose text is not
    // checked here.
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], "pack 0 level 0 (tuto_ins): 1 move");
    EXPECT_EQ(lines[4], "pack 0 level 4 (move_a): 2 moves");
    EXPECT_EQ(lines[5], "pack 1 level 0 (order): 2 moves");
}

TEST_F(LevelsCommand, VerifyReadsThePackedForm) {
    // strlen leaves out the terminating zero, so only the JSON text is packed. EncodeKV works on
    // the vector in place.
    std::vector<uint8_t> bytes(GOOD, GOOD + std::strlen(GOOD));
    ASSERT_TRUE(kvGenerics::EncodeKV(bytes, KVFILE_PACKED));
    const ToolRun run =
        Tool({"levels", "verify", Write("levels.json.kvz", std::string(bytes.begin(), bytes.end()))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("pack 1 level 0 (order): 2 moves"), std::string::npos) << run.out;
}

TEST_F(LevelsCommand, VerifyFailsWithOneLinePerProblem) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* line;   // on stdout
        const char* reason; // on stderr
    };
    // Each case breaks one level of GOOD. With the insertion gone, move_a can only shorten its
    // four letters, so four can't be reached. The bad letter's position counts from 0. The broken
    // tutorial is still solvable with its one substitution (the last T to A), so only the check of
    // the taught move can reject it.
    const Case cases[] = {
        {"unsolvable", "\"ins\": 1, \"del\": 1, \"sub\": 0", "\"ins\": 0, \"del\": 1, \"sub\": 0",
         "pack 0 level 4 (move_a): FAIL",
         "pack 0 level 4 (move_a): unsolvable within ins=0 del=1 sub=0 inv=0"},
        {"bad letter", "\"right\": \"TTTA\"", "\"right\": \"TTUA\"", "pack 0 level 4 (move_a): FAIL",
         "bad letter 'U' at 2 in \"right\""},
        {"broken tutorial", "\"right\": \"ACAT\"", "\"right\": \"ACGA\"", "pack 0 level 2 (tuto_sub): FAIL",
         "the taught move \"sub 2 A\" does not turn \"ACGT\" into \"ACGA\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = GOOD;
        // Only the first match is replaced, so the "from" text must occur first in the level the
        // case names. The assertion catches a case that no longer matches after GOOD is edited.
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        const std::string path = Write("broken.json", text);
        const ToolRun run = Tool({"levels", "verify", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        const std::vector<std::string> errors = Lines(run.err);
        ASSERT_EQ(errors.size(), 1u) << run.err;
        // rfind with start 0 can match only at the beginning, which makes this a prefix test.
        EXPECT_EQ(errors[0].rfind("quarn-tool levels verify: " + path + ": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

TEST_F(LevelsCommand, VerifyRefusesFilesItCannotRead) {
    // The arguments are well formed here, so the answer is 1 and not the usage code 2.
    EXPECT_EQ(Tool({"levels", "verify", (_dir / "missing.json").string()}).exitCode, 1);
    const ToolRun notJson = Tool({"levels", "verify", Write("bad.json", "{\"packs\": [")});
    EXPECT_EQ(notJson.exitCode, 1);
    EXPECT_NE(notJson.err.find("not valid JSON"), std::string::npos) << notJson.err;
    EXPECT_EQ(Tool({"levels", "verify", Write("bad.kvz", "not packed at all")}).exitCode, 1);
}

TEST_F(LevelsCommand, SolvePrintsAShortestSolutionOneMovePerLine) {
    struct Case {
        std::vector<std::string> args;
        size_t length;
    };
    // The two ATTT cases differ in budget: delete and insert take 2 moves, while swaps alone must
    // carry the A past three Ts. The 3 expected there also shows that kinds left out allow no
    // moves, or 2 would do. "-" stands for an empty strand, and equal strands print nothing.
    const Case cases[] = {
        {{"CA", "AGC", "ins=1", "del=1", "sub=1", "inv=1"}, 2},
        {{"ATTT", "TTTA", "ins=1", "del=1", "sub=0", "inv=3"}, 2},
        {{"ATTT", "TTTA", "inv=3"}, 3},
        {{"-", "GAT", "ins=3"}, 3},
        {{"TCAG", "TCAG"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " -> " + c.args[1]);
        std::vector<std::string> args{"levels", "solve"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        EXPECT_EQ(lines.size(), c.length);
        // Replay the printed moves.
        DNA dna = StringToDNA(c.args[0] == "-" ? "" : c.args[0]);
        for (const std::string& line : lines) {
            std::istringstream in(line);
            std::string kind, letter;
            uint32_t pos = 0;
            in >> kind >> pos >> letter;
            // INS and T are placeholders. A line without a letter leaves the string empty, and the
            // T stays.
            Move move{Mutation::INS, pos, ACTG::T};
            for (int32_t k = 0; k < MUTATION_COUNT; ++k) {
                if (MutationShortId(static_cast<Mutation>(k)) == kind) move.kind = static_cast<Mutation>(k);
            }
            if (!letter.empty()) move.letter = StringToDNA(letter).at(0);
            // Formatting the parsed move again must give the same line, which exposes a kind that
            // matched no id and stayed INS.
            EXPECT_EQ(FormatMove(move), line);
            ASSERT_TRUE(ApplyMoves(dna, {move})) << line;
        }
        EXPECT_EQ(DNAToString(dna), c.args[1] == "-" ? "" : c.args[1]);
    }
}

TEST_F(LevelsCommand, SolveAnswersUnsolvableOrUsage) {
    // ATTT to TTTA needs three swaps, so two are one short. This is a valid question with a
    // negative answer: it goes to stdout with code 1, unlike the usage errors below.
    const ToolRun none = Tool({"levels", "solve", "ATTT", "TTTA", "ins=0", "del=0", "sub=0", "inv=2"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "unsolvable\n");
    // Missing arguments, a letter outside the alphabet, a count that is no number, an unknown
    // kind, a count too large, and an unknown subcommand.
    const std::vector<std::vector<std::string>> usages = {
        {"levels"},
        {"levels", "solve", "ACGT"},
        {"levels", "solve", "ACXT", "ACGT", "sub=1"},
        {"levels", "solve", "ACGT", "ACGG", "sub=x"},
        {"levels", "solve", "ACGT", "ACGG", "swap=1"},
        {"levels", "solve", "ACGT", "ACGG", "sub=99"},
        {"levels", "verify"},
        {"levels", "frobnicate"},
    };
    for (const std::vector<std::string>& args : usages) {
        SCOPED_TRACE(args.back());
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("usage: quarn-tool levels"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace levels
