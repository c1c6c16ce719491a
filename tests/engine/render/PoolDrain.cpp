#include "engine/core/AutoreleasePool.h"

#include <gtest/gtest.h>

namespace {

// Tests stand in for frames: whatever a test autoreleased is released when it ends, as the pool
// drain after a frame would, so leak checkers see real leaks only.
class DrainAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { engine::AutoreleasePool::getInstance().drain(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DrainAfterEachTest);
    return true;
}();

} // namespace
