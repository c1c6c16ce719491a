/*
 * Checks a parsed levels file against the rules of the game and collects what is wrong as readable
 * problems instead of stopping at the first. VerifyText parses and hands over to Verify, which
 * runs a FileCheck through the packs and, within each, through the levels in file order. That
 * order matters, since unlock thresholds, difficulties and numbers are compared with those that
 * came before. A level whose strands and counts are readable is also solved, and its label is then
 * compared with its measured score. File and pack problems go into the report itself, level
 * problems into that level's own entry.
 */
#include "tools/levels/Verifier.h"

#include "tools/levels/Tutorials.h"

#include "game/puzzle/LevelDef.h"
#include "game/puzzle/LevelsJson.h"

#include "game/puzzle/LevelAnalysis.h"

#include <cstdio>
#include <map>
#include <set>

namespace levels {

namespace {

// A key's position is its index into budget.counts, so the order here must match the order of
// those counts.
const char* const KIND_KEYS[MUTATION_COUNT] = {"ins", "del", "sub", "inv"};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A strand text of A, C, G and T only; every other character is one problem.
bool ReadStrand(const Json::Value& level, const char* key, DNA& out, std::vector<std::string>& problems) {
    const Json::Value& value = level[key];
    if (!value.isString()) {
        problems.push_back(Quoted(key) + " is not a text");
        return false;
    }
    const std::string text = value.asString();
    // The loop goes on after a bad letter so that one run lists them all, with positions counted
    // from 0: "ACXT" reports 'X' at 2. The strand is converted only when no letter was bad.
    bool valid = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != 'A' && c != 'C' && c != 'G' && c != 'T') {
            problems.push_back("bad letter '" + std::string(1, c) + "' at " + std::to_string(i) + " in " +
                               Quoted(key));
            valid = false;
        }
    }
    if (valid) out = StringToDNA(text);
    return valid;
}

// Reads a whole number and checks it against bounds that are both allowed. A missing member reads
// as null and fails the type test, leaving out as it was, but a number out of range is stored in
// out before the check fails. Callers must therefore go by the result, not by out. The text in
// what names the value in the problem.
bool ReadInt(const Json::Value& object, const char* key, int64_t low, int64_t high, int64_t& out,
             std::vector<std::string>& problems, const std::string& what) {
    const Json::Value& value = object[key];
    if (!value.isInt64()) {
        problems.push_back(what + " is missing or not a whole number");
        return false;
    }
    out = value.asInt64();
    if (out < low || out > high) {
        problems.push_back(what + " " + std::to_string(out) + " is out of range " + std::to_string(low) +
                           ".." + std::to_string(high));
        return false;
    }
    return true;
}

// Gives, for example, "ins=1 del=0 sub=0 inv=2".
std::string BudgetText(const Budget& budget) {
    std::string text;
    for (size_t k = 0; k < MUTATION_COUNT; ++k) {
        if (k) text += " ";
        text += std::string(KIND_KEYS[k]) + "=" + std::to_string(budget.counts[k]);
    }
    return text;
}

// Holds the state of one pass over one file: the names and ids used so far in the whole file, and
// the last difficulty and number within the current pack. An instance serves a single Run, as a
// second one would meet the names and ids of the first and report them as repeated.
class FileCheck {
  public:
    VerifyReport Run(const Json::Value& root) {
        // Looking up a member in a JSON value that is neither an object nor null is an error in
        // the library, so another kind of root is replaced by null and ends in the same problem as
        // a missing "packs".
        const Json::Value& packs = root.isObject() ? root["packs"] : Json::Value::nullSingleton();
        if (!packs.isArray() || packs.empty()) {
            _report.problems.push_back("the file has no \"packs\" array with packs in it");
            return _report;
        }
        size_t levelsBefore = 0;
        int64_t previousThreshold = 0;
        for (Json::ArrayIndex p = 0; p < packs.size(); ++p) {
            const Json::Value& pack = packs[p];
            const std::string where = "pack " + std::to_string(p);
            if (!pack.isObject()) {
                _report.problems.push_back(where + " is not an object");
                continue;
            }
            _CheckName(pack, where);
            int64_t threshold = 0;
            if (ReadInt(pack, "levels_to_unlock", 0, INT32_MAX, threshold, _report.problems,
                        where + " \"levels_to_unlock\"")) {
                if (p == 0 && threshold != 0) {
                    _report.problems.push_back(where + " is locked on a fresh save (levels_to_unlock " +
                                               std::to_string(threshold) + ")");
                }
                // With 4 levels in the packs before, a threshold of 3 is accepted and 4 is
                // reported.
                if (p > 0 && threshold >= static_cast<int64_t>(levelsBefore)) {
                    _report.problems.push_back(where + " needs " + std::to_string(threshold) +
                                               " completed levels: it must open before the " +
                                               std::to_string(levelsBefore) +
                                               " levels before it are all done");
                }
                // Equal thresholds are accepted, so two packs may open together.
                if (threshold < previousThreshold) {
                    _report.problems.push_back(where + " opens before the pack ahead of it");
                }
                // Kept even when it was reported: for 10, 5, 7 only the 5 is a problem, as 7 is
                // compared with 5. A threshold that could not be read leaves the earlier one in
                // place.
                previousThreshold = threshold;
            }
            const Json::Value& levels = pack["levels"];
            if (!levels.isArray() || levels.empty()) {
                _report.problems.push_back(where + " has no levels");
                continue;
            }
            // Both start below the lowest allowed value, so the first level of each pack has
            // nothing to fall short of.
            _previousDiff = -1;
            _previousNumber = 0;
            for (Json::ArrayIndex l = 0; l < levels.size(); ++l)
                _CheckLevel(levels[l], p, l);
            levelsBefore += levels.size();
        }
        _CheckTutorialsPresent(packs);
        return _report;
    }

  private:
    void _CheckName(const Json::Value& pack, const std::string& where) {
        const Json::Value& name = pack["name"];
        if (!name.isString() || name.asString().empty()) {
            _report.problems.push_back(where + " has no name");
            return;
        }
        const std::string text = name.asString();
        bool printable = true;
        // Bytes above 127 fail whether char is signed or not, so a letter outside ASCII does not
        // pass; nor does a space.
        for (char c : text)
            printable = printable && c > ' ' && c < 127;
        if (text.size() > Verifier::MAX_PACK_NAME || !printable) {
            _report.problems.push_back(where + " name " + Quoted(text) +
                                       " does not fit the pack badge (at most " +
                                       std::to_string(Verifier::MAX_PACK_NAME) + " visible character)");
        }
        // A name that does not fit is entered too, so its repetition in a later pack is still
        // noticed.
        if (!_packNames.insert(text).second) {
            _report.problems.push_back(where + " name " + Quoted(text) + " is used by an earlier pack");
        }
    }

    // Adds exactly one entry to the report for each call, even when the level is not an object.
    // The fields are checked independently, so a bad one does not hide problems in the others;
    // only the checks that need both strands and all counts wait for those.
    void _CheckLevel(const Json::Value& level, size_t p, size_t l) {
        LevelCheck check;
        check.pack = p;
        check.level = l;
        std::vector<std::string>& problems = check.problems;
        if (!level.isObject()) {
            problems.push_back("the level is not an object");
            _report.levels.push_back(check);
            return;
        }
        // An id that is not a text stays empty and is then reported as missing.
        if (level["id"].isString()) check.id = level["id"].asString();
        _CheckId(check, p, l);

        DNA left, right;
        // The single & evaluates both sides, so the right strand is read and reported on even when
        // the left one is bad; && would skip it.
        const bool strands =
            ReadStrand(level, "left", left, problems) & ReadStrand(level, "right", right, problems);

        Budget budget;
        bool counts = true;
        const Json::Value& muts = level["muts"];
        if (!muts.isObject()) {
            problems.push_back("\"muts\" is not an object");
            counts = false;
        } else {
            for (size_t k = 0; k < MUTATION_COUNT; ++k) {
                int64_t count = 0;
                // ReadInt stands before && counts for the same reason: every count is read even
                // after one has failed.
                counts = ReadInt(muts, KIND_KEYS[k], 0, Verifier::MAX_COUNT, count, problems,
                                 "\"muts\"." + std::string(KIND_KEYS[k])) &&
                         counts;
                // A rejected count may land here as well, but counts is false by then and keeps
                // this budget from being used.
                budget.counts[k] = static_cast<int32_t>(count);
            }
        }

        int64_t diff = 0, number = 0;
        const bool hasDiff = ReadInt(level, "diff", 0, Verifier::MAX_DIFFICULTY, diff, problems, "\"diff\"");
        if (hasDiff) {
            // Equal difficulties may follow each other. After 3, 1, 2 only the 1 is reported,
            // because the comparison is with the level just before and not with the highest so
            // far.
            if (diff < _previousDiff) {
                problems.push_back("difficulty " + std::to_string(diff) + " after " +
                                   std::to_string(_previousDiff) + ": levels of a pack go from easy to hard");
            }
            _previousDiff = diff;
        }
        if (ReadInt(level, "number", 1, Verifier::MAX_NUMBER, number, problems, "\"number\"")) {
            // Numbers must rise but may leave gaps: 3 then 5 is accepted, 5 then 5 is not.
            if (number <= _previousNumber) {
                problems.push_back("number " + std::to_string(number) + " does not follow " +
                                   std::to_string(_previousNumber));
            }
            _previousNumber = number;
        }

        if (strands && counts) {
            // The worst case is a player who spends every insertion before anything else: 6
            // letters with 3 insertions can reach 9 rows. A right strand of 10 letters would make
            // it 10.
            const size_t tallest =
                std::max(left.size() + static_cast<size_t>(budget[Mutation::INS]), right.size());
            if (tallest > LevelDef::MAX_LINES) {
                problems.push_back("a strand can reach " + std::to_string(tallest) + " rows, more than " +
                                   std::to_string(LevelDef::MAX_LINES));
            }
            if (left == right) problems.push_back("the level is solved before the first move");
            if (p == 0 && l < TUTORIAL_LEVELS.size())
                _CheckTutorial(left, right, budget, TUTORIAL_LEVELS[l], problems);
            _Solve(left, right, budget, check);
            // A level without a solution has no score worth comparing, and without a readable
            // label there is nothing to compare it with.
            if (check.solved && hasDiff) _CheckDifficulty(left, right, budget, diff, problems);
        }
        _report.levels.push_back(check);
    }

    void _CheckId(LevelCheck& check, size_t p, size_t l) {
        if (check.id.empty()) {
            check.problems.push_back("no \"id\"");
            return;
        }
        // The set spans all packs, so an id may not return in a later pack either.
        if (!_ids.insert(check.id).second)
            check.problems.push_back("id " + Quoted(check.id) + " is used twice");
        const bool tutorialSlot = p == 0 && l < TUTORIAL_LEVELS.size();
        if (tutorialSlot && check.id != TUTORIAL_LEVELS[l].id) {
            check.problems.push_back("level " + std::to_string(l) + " of pack 0 must be the tutorial " +
                                     Quoted(TUTORIAL_LEVELS[l].id));
        }
        // A tutorial id in the wrong one of the opening places is already caught above, as it
        // differs from the id expected there. This catches it in later places and in other packs.
        if (!tutorialSlot) {
            for (const TutorialLevel& tutorial : TUTORIAL_LEVELS) {
                if (check.id == tutorial.id)
                    check.problems.push_back("tutorial id outside the first four levels");
            }
        }
    }

    // Checks the budget and the taught move separately, so a level can fail on both. The budget
    // has to match exactly because any spare move would let the player leave the lesson.
    void _CheckTutorial(const DNA& left, const DNA& right, const Budget& budget,
                        const TutorialLevel& tutorial, std::vector<std::string>& problems) {
        Budget expected;
        expected[tutorial.move.kind] = 1;
        if (budget != expected) {
            problems.push_back("the tutorial must allow exactly one " + MutationShortId(tutorial.move.kind) +
                               " and nothing else, not " + BudgetText(budget));
        }
        // The move is played on a copy, which keeps left intact for the message. A move that
        // cannot be applied and one that gives another strand are reported alike.
        DNA dna = left;
        if (!ApplyMoves(dna, {tutorial.move}) || dna != right) {
            problems.push_back("the taught move \"" + FormatMove(tutorial.move) + "\" does not turn " +
                               Quoted(DNAToString(left)) + " into " + Quoted(DNAToString(right)));
        }
    }

    // Records the solution, or the reason there is none. check.solved is set only on success, and
    // the caller relies on it to decide whether to measure the difficulty.
    void _Solve(const DNA& left, const DNA& right, const Budget& budget, LevelCheck& check) {
        const SolveResult result = Solver::Solve(left, right, budget);
        switch (result.status) {
        case SolveStatus::SOLVED:
            check.solved = true;
            check.solution = result.moves;
            break;
        case SolveStatus::UNSOLVABLE:
            check.problems.push_back("unsolvable within " + BudgetText(budget));
            break;
        case SolveStatus::OUT_OF_RANGE:
        case SolveStatus::GAVE_UP: // only with a node limit, which verifying never sets
            check.problems.push_back("too long to solve");
            break;
        }
    }

    // The label a player sees follows the measured score.
    void _CheckDifficulty(const DNA& left, const DNA& right, const Budget& budget, int64_t diff,
                          std::vector<std::string>& problems) {
        const LevelMetrics metrics = AnalyzeLevel(left, right, budget);
        // The band comes from the full score; the two decimals below are for the message only, so
        // a score just under a boundary can be printed as the boundary itself.
        const int32_t band = DifficultyOfScore(metrics.score);
        if (band != diff) {
            char score[32];
            std::snprintf(score, sizeof score, "%.2f", metrics.score);
            problems.push_back("difficulty " + std::to_string(diff) + " but the score " + score +
                               " is in the band of difficulty " + std::to_string(band));
        }
    }

    // The checks on single levels see only levels that exist, so a pack 0 with, say, 2 levels
    // would otherwise pass without its last two tutorials. Run has already returned when packs is
    // empty, so packs[0] is there.
    void _CheckTutorialsPresent(const Json::Value& packs) {
        const Json::Value& first = packs[0];
        const size_t count = first.isObject() && first["levels"].isArray() ? first["levels"].size() : 0;
        if (count < TUTORIAL_LEVELS.size()) {
            _report.problems.push_back("pack 0 must open with the " + std::to_string(TUTORIAL_LEVELS.size()) +
                                       " tutorial levels");
        }
    }

    VerifyReport _report;
    std::set<std::string> _packNames;
    std::set<std::string> _ids;
    int64_t _previousDiff = -1;
    int64_t _previousNumber = 0;
};

} // namespace

// Both places must be empty: a file can have faultless levels and still fail on a pack's name or
// threshold.
bool VerifyReport::Passed() const {
    if (!problems.empty()) return false;
    for (const LevelCheck& level : levels) {
        if (!level.problems.empty()) return false;
    }
    return true;
}

// Puts the problems of the file and its packs first, then those of the levels in file order, each
// with its place in front, as in "pack 1 level 2 (some_id): ...". Both positions count from 0.
std::vector<std::string> VerifyReport::AllProblems() const {
    std::vector<std::string> all = problems;
    for (const LevelCheck& level : levels) {
        const std::string where = "pack " + std::to_string(level.pack) + " level " +
                                  std::to_string(level.level) +
                                  (level.id.empty() ? "" : " (" + level.id + ")") + ": ";
        for (const std::string& problem : level.problems)
            all.push_back(where + problem);
    }
    return all;
}

VerifyReport Verifier::Verify(const Json::Value& root) {
    // A new FileCheck for each call, so nothing carries over from one file to the next.
    return FileCheck().Run(root);
}

VerifyReport Verifier::VerifyText(const std::string& text) {
    Json::Value root;
    std::string error;
    if (!LevelsJson::Parse(text, root, &error)) {
        // Text that does not parse gives an ordinary report with one problem, so a caller can tell
        // success by Passed() alone.
        VerifyReport report;
        // Trailing line ends and spaces of the parser's message are dropped so that the problem
        // does not end in a blank line when printed.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        report.problems.push_back("not valid JSON: " + error);
        return report;
    }
    return Verify(root);
}

} // namespace levels
