// Main of every test binary: GoogleTest, plus the end of a "frame" after each test, so objects a
// test autoreleased without running the frame loop are released as the real program would.
#include "engine/core/AutoreleasePool.h"

#include <gtest/gtest.h>

namespace {
class DrainAutoreleasePool : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::AutoreleasePool::getInstance().drain(); }
};
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainAutoreleasePool);
    return RUN_ALL_TESTS();
}
