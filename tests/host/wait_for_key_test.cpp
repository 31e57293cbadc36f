#include "host/wait_for_key.h"

#include "tests/host/console_capture.h"

#include <gtest/gtest.h>

namespace quon::test {
namespace {

// Run with standard input that is no terminal (see CMakeLists.txt), so the key read returns at
// once with -1 instead of waiting.
TEST(WaitForKey, EndsTheOpenLineThenAsksForAKey) {
    console_capture console;
    EXPECT_EQ(waitForKey(), -1);
    EXPECT_EQ(console.text(), "\npress any key to exit\n");
}

} // namespace
} // namespace quon::test
