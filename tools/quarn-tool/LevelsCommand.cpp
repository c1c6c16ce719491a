/*
 * Runs five operations on puzzle levels, picked by the word after the command's own name.
 * Verifying, analyzing and plotting load a levels file in the same way, raw bytes first and then
 * text, before they look at its levels. Solving and generating read no file: they work from
 * strands, counts or a seed given as arguments. Every path ends in an exit code that the
 * dispatcher hands back unchanged, with usage errors kept apart from failures.
 */
#include "tools/quarn-tool/Commands.h"
#include "tools/quarn-tool/ToolFiles.h"

#include "game/puzzle/LevelGenerator.h"
#include "game/puzzle/Solver.h"
#include "tools/levels/DifficultyPlot.h"
#include "tools/levels/LevelsFile.h"
#include "tools/levels/Verifier.h"

#include "game/puzzle/LevelsJson.h"

#include "tools/assets/lib/PngFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const USAGE =
    "levels verify FILE | levels solve START TARGET ins=N del=N sub=N inv=N | "
    "levels analyze FILE | levels generate IDEA LENGTH COUNT [SEED] | levels plot FILE OUT.png";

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
        // FAIL also covers a level that was solved but has some other problem, so a move count
        // here means that nothing was found wrong with the level itself.
        std::string result = "FAIL";
        if (level.solved && level.problems.empty()) {
            const size_t moves = level.solution.size();
            result = std::to_string(moves) + (moves == 1 ? " move" : " moves");
        }
        std::printf("pack %zu level %zu (%s): %s\n", level.pack, level.level, level.id.c_str(),
                    result.c_str());
    }
    // This list also holds the problems of the file and its packs, so the exit code can be 1 even
    // when every level above shows a move count.
    const std::vector<std::string> problems = report.AllProblems();
    for (const std::string& problem : problems)
        ToolFiles::Fail(command, path, problem);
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
    // Rejects a count without digits ("ins="), with trailing text ("ins=2x") or out of range. The
    // range is tested on the long, before the narrowing below; a number too big for a long is
    // clamped by strtol and so fails here too.
    if (end == equals + 1 || *end != '\0' || value < 0 || value > levels::Solver::MAX_COUNT) return false;
    for (int32_t k = 0; k < MUTATION_COUNT; ++k) {
        if (kind == MutationShortId(static_cast<Mutation>(k))) {
            // Assigns rather than adds: after "ins=1 ins=3" the budget holds 3.
            budget.counts[k] = static_cast<int32_t>(value);
            return true;
        }
    }
    return false;
}

// Only capital letters pass. Empty text meets both conditions and gives an empty strand, which the
// caller's "-" relies on. On false, out is left untouched.
bool ReadStrand(const std::string& text, DNA& out) {
    if (text.size() > levels::Solver::MAX_LETTERS || text.find_first_not_of("ACGT") != std::string::npos)
        return false;
    out = StringToDNA(text);
    return true;
}

// A shortest solution, one move per line; "unsolvable" and 1 when there is none. A kind left out
// of the counts is not available.
int Solve(int argc, char** argv) {
    const std::string command = "levels solve";
    const std::string usage = "levels solve START TARGET ins=N del=N sub=N inv=N";
    // The dispatcher has shifted the arguments, so argv[0] is "solve" and the strands are argv[1]
    // and argv[2]. The counts are optional here.
    if (argc < 3) return ToolFiles::Usage(command, usage);
    DNA start, target;
    // "-" stands for an empty strand.
    const std::string startText = std::strcmp(argv[1], "-") == 0 ? "" : argv[1];
    const std::string targetText = std::strcmp(argv[2], "-") == 0 ? "" : argv[2];
    if (!ReadStrand(startText, start) || !ReadStrand(targetText, target)) {
        std::fprintf(stderr, "quarn-tool %s: strands are A, C, G and T, at most %zu letters\n",
                     command.c_str(), levels::Solver::MAX_LETTERS);
        return ToolFiles::Usage(command, usage);
    }
    // ReadCount writes only the kinds that are named, so a kind left out keeps the value that
    // Budget starts with.
    levels::Budget budget;
    for (int i = 3; i < argc; ++i) {
        if (!ReadCount(argv[i], budget)) {
            std::fprintf(stderr, "quarn-tool %s: bad count '%s' (kinds ins, del, sub, inv; 0 to %d)\n",
                         command.c_str(), argv[i], levels::Solver::MAX_COUNT);
            return ToolFiles::Usage(command, usage);
        }
    }
    const levels::SolveResult result = levels::Solver::Solve(start, target, budget);
    if (result.status != levels::SolveStatus::SOLVED) {
        std::printf("unsolvable\n");
        return 1;
    }
    for (const levels::Move& move : result.moves)
        std::printf("%s\n", levels::FormatMove(move).c_str());
    return 0;
}

// Turns a level's allowed counts into the budget that the analysis takes. The enum's value is the
// index, the same layout that ReadCount fills.
levels::Budget BudgetOf(const LevelDef& level) {
    levels::Budget budget;
    for (int32_t k = 0; k < MUTATION_COUNT; ++k)
        budget.counts[k] = level.Allowed(static_cast<Mutation>(k));
    return budget;
}

// The design figures of every level, one line each.
int Analyze(const std::string& path) {
    const std::string command = "levels analyze";
    std::vector<uint8_t> bytes;
    if (!ToolFiles::Read(command, path, bytes)) return 1;
    std::string text;
    std::vector<PackDef> packs;
    // The order matters: the JSON is read only once the text has been obtained. Either failure
    // gives the same message.
    if (!levels::LevelsFileText(path, bytes, text) || !LevelsJson::Read(text, packs))
        return ToolFiles::Fail(command, path, "not a levels file");
    for (size_t p = 0; p < packs.size(); ++p) {
        for (size_t l = 0; l < packs[p].levels.size(); ++l) {
            const LevelDef& level = packs[p].levels[l];
            const levels::LevelMetrics metrics =
                levels::AnalyzeLevel(level.left, level.right, BudgetOf(level));
            // Prints the difficulty stated in the file beside the computed figures, so the two can
            // be compared. Both indices start at 0, so the first line reads "pack 0 level 0".
            std::printf("pack %zu level %zu (%s) diff %d: %s\n", p, l, level.id.c_str(), level.diff.value,
                        metrics.Summary().c_str());
        }
    }
    return 0;
}

// The difficulty of every level as a PNG bar chart (see DifficultyPlot).
int Plot(const std::string& path, const std::string& out) {
    const std::string command = "levels plot";
    std::vector<uint8_t> bytes;
    if (!ToolFiles::Read(command, path, bytes)) return 1;
    std::string text;
    std::vector<PackDef> packs;
    if (!levels::LevelsFileText(path, bytes, text) || !LevelsJson::Read(text, packs))
        return ToolFiles::Fail(command, path, "not a levels file");
    // One flat list in file order. The pack index stored with each level is all that still tells
    // the packs apart.
    std::vector<levels::PlottedLevel> plotted;
    for (size_t p = 0; p < packs.size(); ++p) {
        for (const LevelDef& level : packs[p].levels) {
            const levels::LevelMetrics metrics =
                levels::AnalyzeLevel(level.left, level.right, BudgetOf(level));
            plotted.push_back({p, metrics.score, level.diff.value});
        }
    }
    std::string error;
    // The drawing is enlarged by SCALE before it is written. A failure is reported against the
    // output path, because the input has already been read by then.
    if (!assets::WritePng(out, levels::DifficultyPlot::Draw(plotted).Scaled(levels::DifficultyPlot::SCALE),
                          &error))
        return ToolFiles::Fail(command, out, error);
    // A pack without levels adds nothing to the plotted list but is still counted here.
    std::printf("%zu levels of %zu packs plotted\n", plotted.size(), packs.size());
    return 0;
}

// Candidate levels as JSON objects, one per line, with their idea and figures.
int Generate(int argc, char** argv) {
    const std::string command = "levels generate";
    const std::string usage = "levels generate IDEA LENGTH COUNT [SEED]";
    // Counted with "generate" itself as argv[0]: 4 without a seed, 5 with one.
    if (argc < 4 || argc > 5) return ToolFiles::Usage(command, usage);
    // atoi gives 0 for text that does not start with a number, and the range test below turns that
    // into a usage error.
    const int length = std::atoi(argv[2]), count = std::atoi(argv[3]);
    // Without SEED the generator starts from 1, so such runs all begin from the same seed.
    const uint32_t seed = argc == 5 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1;
    if (length < 1 || length > static_cast<int>(levels::Solver::MAX_LETTERS) || count < 1)
        return ToolFiles::Usage(command, usage);
    const std::vector<std::string> ideas = levels::LevelGenerator::Ideas();
    // Checked before the generator is made, so an unknown idea is answered with the list of known
    // ones and Generate is called only with a listed name.
    if (std::find(ideas.begin(), ideas.end(), argv[1]) == ideas.end()) {
        std::string known;
        for (const std::string& idea : ideas)
            known += " " + idea;
        std::fprintf(stderr, "quarn-tool %s: unknown idea '%s' (ideas:%s)\n", command.c_str(), argv[1],
                     known.c_str());
        return ToolFiles::Usage(command, usage);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    levels::LevelGenerator generator(seed);
    for (const levels::Candidate& c : generator.Generate(argv[1], length, count)) {
        Json::Value level;
        level["left"] = DNAToString(c.left);
        level["right"] = DNAToString(c.right);
        for (int32_t k = 0; k < MUTATION_COUNT; ++k)
            level["muts"][MutationShortId(static_cast<Mutation>(k))] = c.budget.counts[k];
        level["idea"] = c.idea;
        level["metrics"] = c.metrics.Summary();
        std::string solution;
        // The separator goes before each move except the first, so the text has no trailing comma.
        for (const levels::Move& move : c.metrics.solution)
            solution += (solution.empty() ? "" : ", ") + levels::FormatMove(move);
        level["solution"] = solution;
        std::printf("%s\n", Json::writeString(writer, level).c_str());
    }
    return 0;
}

} // namespace

// Operations with a fixed number of arguments have it checked here. Solve and Generate check their
// own and get the array shifted by one: "levels solve A C ins=1" comes in with argc 5 and reaches
// Solve with argc 4. Being an ordinary definition, this one wins over the weak one when both are
// linked.
int RunLevelsCommand(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "verify") == 0) {
        if (argc != 3) return ToolFiles::Usage("levels verify", "levels verify FILE");
        return Verify(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "solve") == 0) return Solve(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "analyze") == 0) {
        if (argc != 3) return ToolFiles::Usage("levels analyze", "levels analyze FILE");
        return Analyze(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "generate") == 0) return Generate(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "plot") == 0) {
        if (argc != 4) return ToolFiles::Usage("levels plot", "levels plot FILE OUT.png");
        return Plot(argv[2], argv[3]);
    }
    // Reached both when no operation is given and when the word is not a known one.
    return ToolFiles::Usage("levels", USAGE);
}
