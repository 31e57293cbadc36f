/*
 * Checks GetModuleFileNameW on the running test program. ownPath fetches the full path with ample
 * room; the tests then compare its ending with the known executable name, or use it to judge what
 * the call leaves in buffers that are too small.
 */
#include "platform/win32.h"
#include "tests/platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quon::test {
namespace {

wide_text ownPath() {
    std::vector<WCHAR> buffer(1024, 0);
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), 1024);
    EXPECT_GT(n, 0u);
    // A result equal to the capacity would mean that the path was cut.
    EXPECT_LT(n, 1024u);
    return wide_text(buffer.data(), n);
}

TEST(ModuleFileName, IsTheFullPathOfThisProgram) {
    const wide_text path = ownPath();
    const std::string suffix = std::string("\\") + QUON_TEST_EXECUTABLE_NAME;
    const std::string utf8 = narrow(path);
    ASSERT_GE(utf8.size(), suffix.size());
    EXPECT_EQ(utf8.substr(utf8.size() - suffix.size()), suffix);
    EXPECT_EQ(utf8[1], ':') << utf8;

    DWORD attributes = GetFileAttributesW(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(ModuleFileName, BufferTooSmallGivesTheCapacity) {
    const wide_text path = ownPath();
    const DWORD length = static_cast<DWORD>(path.size());
    const struct {
        DWORD capacity;
        DWORD result;
    } cases[] = {
        {length + 1, length}, // just fits with its terminator
        {length, length},     // one short
        {5, 5},
        {1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        // One unit longer than the largest capacity, so that buffer[c.capacity] exists in each
        // row; the fill shows whether it was overwritten.
        std::vector<WCHAR> buffer(length + 2, 'x');
        EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), c.capacity), c.result);
        // A cut path gives up its last unit to the terminator: capacity 5 keeps four units of
        // text, capacity 1 none.
        size_t kept = std::min<size_t>(c.result, c.capacity - 1);
        EXPECT_EQ(wide_text(buffer.data(), kept), path.substr(0, kept));
        EXPECT_EQ(buffer[c.capacity], 'x') << "wrote beyond the capacity";
    }
}

} // namespace
} // namespace quon::test
