#include "platform/win32.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConversionSmoke, CountsUnits) {
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", 4, nullptr, 0), 3);
}

} // namespace
