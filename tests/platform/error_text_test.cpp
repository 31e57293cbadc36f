#include "platform/win32.h"
#include "tests/platform/wide_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quon::test {
namespace {

constexpr DWORD fromSystem = 0x1200;
static_assert((FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS) == fromSystem, "");

TEST(ErrorText, TheErrorOfAFailedCallHasAText) {
    temp_dir dir;
    ASSERT_EQ(GetFileAttributesW(widen(dir.windowsPath("missing")).c_str()),
              INVALID_FILE_ATTRIBUTES);
    DWORD code = GetLastError();
    ASSERT_NE(code, 0u);

    WCHAR buffer[1024];
    buffer[0] = 0;
    DWORD units = FormatMessageW(fromSystem, nullptr, code, 0, buffer, 1024, nullptr);
    EXPECT_GT(units, 0u);
    ASSERT_LT(units, 1024u);
    // The result counts the units before the terminator.
    EXPECT_EQ(std::find(buffer, buffer + 1024, 0) - buffer, static_cast<ptrdiff_t>(units));
    EXPECT_FALSE(narrow(wide_text(buffer, units)).empty());
}

TEST(ErrorText, ACodeWithoutTextWritesNothing) {
    std::vector<WCHAR> buffer(1024, 'x');
    EXPECT_EQ(FormatMessageW(fromSystem, nullptr, 0x7FFFFFF0, 0, buffer.data(), 1024, nullptr), 0u);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'x'), 1024);
}

// The caller empties the buffer first and reads it whatever the result; a text that does not fit
// must still leave a terminated one.
TEST(ErrorText, ATextThatDoesNotFitLeavesTheBufferTerminated) {
    temp_dir dir;
    GetFileAttributesW(widen(dir.windowsPath("missing")).c_str());
    DWORD code = GetLastError();
    WCHAR buffer[5] = {0, 'x', 'x', 'x', 'x'};
    EXPECT_EQ(FormatMessageW(fromSystem, nullptr, code, 0, buffer, 4, nullptr), 0u);
    EXPECT_NE(std::find(buffer, buffer + 4, 0), buffer + 4);
    EXPECT_EQ(buffer[4], 'x');
}

} // namespace
} // namespace quon::test
