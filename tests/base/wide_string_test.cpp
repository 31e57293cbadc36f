#include "base/wide_string.h"

#include <gtest/gtest.h>

namespace quon {
namespace {

TEST(WideStringSmoke, Empty) {
    wide_string w{string()};
    EXPECT_EQ(w.length, 0);
    EXPECT_EQ(w.data[0], 0);
}

} // namespace
} // namespace quon
