#pragma once

#include "game/puzzle/Move.h"
#include "game/puzzle/Solver.h"

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace levels {

// What the verifier found about one level.
struct LevelCheck {
    size_t pack = 0;
    size_t level = 0;
    std::string id;
    bool solved = false;        // a shortest solution was found
    std::vector<Move> solution; // that solution
    std::vector<std::string> problems;
};

struct VerifyReport {
    std::vector<std::string> problems; // about the file and its packs; level problems are in levels
    std::vector<LevelCheck> levels;

    bool Passed() const;
    // Every problem, each prefixed with where it is ("pack 1 level 4 (id): ...").
    std::vector<std::string> AllProblems() const;
};

// Checks a levels file for what the game and its screens rely on: letters, counts and numbers in
// range, strands that fit the play screen with every insertion made, short unique pack names,
// thresholds that open each pack before the previous ones are finished, the four tutorial levels
// exactly as the tutorial drives them, and every level solvable within its counts.
class Verifier {
  public:
    static constexpr int32_t MAX_COUNT = 8;
    static constexpr int32_t MAX_DIFFICULTY = 5;
    // The level button shows the number in two characters.
    static constexpr int64_t MAX_NUMBER = 99;
    // The progress row leaves 6 pixels before its bar and the level badge a glyph beside the
    // button: one character.
    static constexpr size_t MAX_PACK_NAME = 1;

    static VerifyReport Verify(const Json::Value& root);
    // Parses and verifies JSON text; a text that does not parse is one problem.
    static VerifyReport VerifyText(const std::string& text);
};

} // namespace levels
