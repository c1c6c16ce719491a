#include "tools/quarn-tool/Commands.h"
#include "tools/quarn-tool/ToolFiles.h"

#include "tools/levels/LevelsFile.h"
#include "tools/levels/Solver.h"
#include "tools/levels/Verifier.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const USAGE = "levels verify FILE | levels solve START TARGET ins=N del=N sub=N inv=N";

// One line per level with its shortest solution's length on stdout, one line per problem on
// stderr; 1 when there is any problem.
int Verify(const std::string& path) {
    const std::string command = "levels verify";
    std::vector<uint8_t> bytes;
    if (!ToolFiles::Read(command, path, bytes)) return 1;
    std::string text;
    if (!levels::LevelsFileText(path, bytes, text)) return ToolFiles::Fail(command, path, "cannot unpack");

    const levels::VerifyReport report = levels::Verifier::VerifyText(text);
    for (const levels::LevelCheck& level : report.levels) {
        std::string result = "FAIL";
        if (level.solved && level.problems.empty()) {
            const size_t moves = level.solution.size();
            result = std::to_string(moves) + (moves == 1 ? " move" : " moves");
        }
        std::printf("pack %zu level %zu (%s): %s\n", level.pack, level.level, level.id.c_str(), result.c_str());
    }
    const std::vector<std::string> problems = report.AllProblems();
    for (const std::string& problem : problems) ToolFiles::Fail(command, path, problem);
    std::printf("%zu levels, %zu problems\n", report.levels.size(), problems.size());
    return problems.empty() ? 0 : 1;
}

// Reads "kind=N" into the budget; false for anything else.
bool ReadCount(const char* argument, levels::Budget& budget) {
    const char* equals = std::strchr(argument, '=');
    if (!equals) return false;
    const std::string kind(argument, equals);
    char* end = nullptr;
    const long value = std::strtol(equals + 1, &end, 10);
    if (end == equals + 1 || *end != '\0' || value < 0 || value > levels::Solver::MAX_COUNT) return false;
    for (int32_t k = 0; k < MUTATION_COUNT; ++k) {
        if (kind == MutationShortId(static_cast<Mutation>(k))) {
            budget.counts[k] = static_cast<int32_t>(value);
            return true;
        }
    }
    return false;
}

bool ReadStrand(const std::string& text, DNA& out) {
    if (text.size() > levels::Solver::MAX_LETTERS || text.find_first_not_of("ACGT") != std::string::npos) return false;
    out = StringToDNA(text);
    return true;
}

// A shortest solution, one move per line; "unsolvable" and 1 when there is none. A kind left out
// of the counts is not available.
int Solve(int argc, char** argv) {
    const std::string command = "levels solve";
    const std::string usage = "levels solve START TARGET ins=N del=N sub=N inv=N";
    if (argc < 3) return ToolFiles::Usage(command, usage);
    DNA start, target;
    // "-" stands for an empty strand.
    const std::string startText = std::strcmp(argv[1], "-") == 0 ? "" : argv[1];
    const std::string targetText = std::strcmp(argv[2], "-") == 0 ? "" : argv[2];
    if (!ReadStrand(startText, start) || !ReadStrand(targetText, target)) {
        std::fprintf(stderr, "quarn-tool %s: strands are A, C, G and T, at most %zu letters\n", command.c_str(),
                     levels::Solver::MAX_LETTERS);
        return ToolFiles::Usage(command, usage);
    }
    levels::Budget budget;
    for (int i = 3; i < argc; ++i) {
        if (!ReadCount(argv[i], budget)) {
            std::fprintf(stderr, "quarn-tool %s: bad count '%s' (kinds ins, del, sub, inv; 0 to %d)\n", command.c_str(),
                         argv[i], levels::Solver::MAX_COUNT);
            return ToolFiles::Usage(command, usage);
        }
    }
    const levels::SolveResult result = levels::Solver::Solve(start, target, budget);
    if (result.status != levels::SolveStatus::SOLVED) {
        std::printf("unsolvable\n");
        return 1;
    }
    for (const levels::Move& move : result.moves) std::printf("%s\n", levels::FormatMove(move).c_str());
    return 0;
}

} // namespace

int RunLevelsCommand(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "verify") == 0) {
        if (argc != 3) return ToolFiles::Usage("levels verify", "levels verify FILE");
        return Verify(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "solve") == 0) return Solve(argc - 1, argv + 1);
    return ToolFiles::Usage("levels", USAGE);
}
