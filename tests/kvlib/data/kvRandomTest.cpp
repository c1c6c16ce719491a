#include "kvlib/data/kvRandom.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

TEST(kvRandom, DefaultSeedStartsTheReferenceSequence) {
    kvRandom generator(5489u);
    EXPECT_EQ(generator.ExtractNumber(), 3499211612u);
}

// The standard library's mt19937 is specified to be the reference generator; its 10000th output
// for the default seed is fixed by the standard.
TEST(kvRandom, MatchesTheReferenceGeneratorAcrossSeveralTwists) {
    for (uint32_t seed : {0u, 1u, 5489u, 0xdeadbeefu, 0xffffffffu}) {
        kvRandom generator(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 3 * kvRandom::STATE_SIZE + 7; ++i) {
            ASSERT_EQ(generator.ExtractNumber(), reference()) << "seed " << seed << " output " << i;
        }
    }
    kvRandom generator(5489u);
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) {
        last = generator.ExtractNumber();
    }
    EXPECT_EQ(last, 4123659995u);
}

TEST(kvRandom, ReseedingRestartsTheSequence) {
    kvRandom generator(42u);
    uint32_t first = generator.ExtractNumber();
    generator.ExtractNumber();
    generator.Seed(42u);
    EXPECT_EQ(generator.ExtractNumber(), first);
}

TEST(kvRandom, TextSeedIsTheTruncatedTextHash) {
    kvRandom fromText(std::string("console.id"));
    kvRandom fromHash(static_cast<uint32_t>(std::hash<std::string>{}("console.id")));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fromText.ExtractNumber(), fromHash.ExtractNumber());
    }
}

TEST(kvRandom, ExplicitTwistRestartsExtractionAtTheNewState) {
    kvRandom a(7u);
    kvRandom b(7u);
    // After seeding the first extraction twists; twisting by hand first must give the same word.
    b.Twist();
    EXPECT_EQ(a.ExtractNumber(), b.ExtractNumber());
}
