#pragma once

#include "tools/levels/LevelAnalysis.h"
#include "tools/levels/Move.h"

#include <cstdint>
#include <random>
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

  private:
    DNA _Strand(int32_t length);
    bool _RandomMove(DNA& dna, Mutation kind, Move* made = nullptr);
    Mutation _RandomKind();
    bool _Build(const std::string& idea, int32_t length, Candidate& out);

    std::mt19937 _random;
};

} // namespace levels
