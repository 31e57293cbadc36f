/*
 * Converts UTF-8 text to UTF-16 through wide_string and checks the data and length it exposes. One
 * test runs a table of byte sequences, the others look at the result for an unallocated string and
 * at the heap traffic of a single conversion.
 */
#include "base/wide_string.h"

#include "tests/support/heap_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quon {
namespace {

std::vector<unsigned> units(const wide_string& w) {
    // The range ends at length, not at the first 0 unit, so a 0 inside the text is compared too.
    return std::vector<unsigned>(w.data, w.data + w.length);
}

TEST(WideString, ConvertsTheBytesUpToTheTerminator) {
    const struct {
        const char* name;
        std::string utf8;
        std::vector<unsigned> utf16;
    } cases[] = {
        {"empty", "", {}},
        {"ASCII",
         "C:\\dir\\quon.exe",
         {'C', ':', '\\', 'd', 'i', 'r', '\\', 'q', 'u', 'o', 'n', '.', 'e', 'x', 'e'}},
        {"two-byte sequence", "\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"three-byte sequence", "\xE2\x82\xAC", {0x20AC}},
        {"four-byte sequence", "a\xF0\x9F\x98\x80", {'a', 0xD83D, 0xDE00}},
        // The whole text is converted, 0 bytes included, not just its C-text prefix.
        {"embedded 0 byte", std::string("a\0b", 3), {'a', 0, 'b'}},
        {"malformed byte", "a\xFF", {'a', 0xFFFD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wide_string w{string(c.utf8.data(), c.utf8.size())};
        ASSERT_NE(w.data, nullptr);
        EXPECT_EQ(units(w), c.utf16);
        // The terminator is not counted: "a\0b" has length 3 and its terminator in data[3].
        EXPECT_EQ(w.data[w.length], 0);
    }
}

TEST(WideString, UnallocatedStringGivesTheEmptyText) {
    wide_string w{string()};
    ASSERT_NE(w.data, nullptr);
    EXPECT_EQ(w.length, 0);
    EXPECT_EQ(w.data[0], 0);
}

TEST(WideString, FreesItsBufferWhenDestroyed) {
    string text("abc");
    // Starts once text is built, and the inner block destroys w before the counts are read, so
    // both counts belong to w.
    test::heap_log heap;
    { wide_string w{text}; }
    EXPECT_EQ(heap.requests().size(), 1u);
    EXPECT_EQ(heap.releases(), 1u);
}

} // namespace
} // namespace quon
