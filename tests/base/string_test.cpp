#include "base/string.h"

#include "tests/support/fatal_probe.h"
#include "tests/support/heap_log.h"

#include <gtest/gtest.h>

namespace quon {
namespace {

TEST(StringSmoke, ConstructsFromCText) {
    test::heap_log heap;
    string s("abc");
    EXPECT_EQ(s.length(), 3u);
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(heap.requests(), std::vector<size_t>{8});
}

TEST(StringSmokeDeathTest, AllocationFailureIsFatal) {
    EXPECT_DEATH(
        {
            test::reportFatalOnAbort();
            test::heap_log heap;
            heap.refuseAll();
            string s("abc");
        },
        "fatalMessage: string::allocateBlock out of memory");
}

} // namespace
} // namespace quon
