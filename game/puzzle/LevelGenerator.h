#pragma once

#include "game/puzzle/LevelAnalysis.h"
#include "game/puzzle/Move.h"

#include "kvlib/data/kvRandom.h"

#include <cstdint>
#include <string>
#include <vector>

namespace levels {

// A proposed level: strands, counts, the idea it is built around, and its figures.
struct Candidate {
    DNA left;
    DNA right;
    Budget budget;
    std::string idea;
    LevelMetrics metrics;
};

// Builds candidate levels around one idea each, for the designer to pick from; every candidate is
// solved and measured. The collection itself is written by hand from them.
class LevelGenerator {
  public:
    explicit LevelGenerator(uint32_t seed) : _random(seed) {}

    // The idea names Generate understands.
    static std::vector<std::string> Ideas();

    // Up to count candidates for the idea with a starting strand of about length letters, or none
    // for an unknown idea.
    std::vector<Candidate> Generate(const std::string& idea, int32_t length, int32_t count);

    // The building blocks, for generators with rules of their own (the daily level). Only integer
    // arithmetic on the generator's own outputs: the same seed gives the same levels everywhere.
    uint32_t Next() { return _random.ExtractNumber(); }
    // A random strand of that length with no run of three equal letters.
    DNA Strand(int32_t length);
    // Makes one random move of the kind on the strand; false (strand unchanged) when the move
    // drawn is impossible or changes nothing.
    bool RandomMove(DNA& dna, Mutation kind, Move* made = nullptr);
    Mutation RandomKind();

  private:
    bool _Build(const std::string& idea, int32_t length, Candidate& out);

    kvRandom _random;
};

} // namespace levels
