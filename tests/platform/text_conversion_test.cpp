/*
 * Converts fixed texts between UTF-8 and UTF-16 with the two Win32 calls and compares every unit.
 * The two helpers make the usual pair of calls, a size query with a null buffer and then the
 * conversion into exactly that many units, and expect both counts to agree. The table tests go
 * through these helpers, while the last two tests call the functions directly for a length of -1
 * and for buffers that are too small.
 */
#include "platform/win32.h"
#include "tests/platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quon::test {
namespace {

// UTF-8 to UTF-16 through a size query and a conversion of the same length (no terminator).
std::vector<unsigned> toUtf16(const std::string& utf8) {
    // An explicit length makes a 0 byte ordinary data and keeps the terminator out of the count.
    // The text must not be empty, since the call treats a length of 0 as an error.
    int length = static_cast<int>(utf8.size());
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    EXPECT_GT(units, 0);
    // One spare unit holds 0x7777, so a conversion that runs past its count changes it and the
    // check below notices.
    std::vector<WCHAR> wide(static_cast<size_t>(units) + 1, 0x7777);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units), units);
    EXPECT_EQ(wide[static_cast<size_t>(units)], 0x7777) << "wrote beyond the count";
    return unitsOf(wide.data(), static_cast<size_t>(units));
}

// The reverse direction with the same guard: the spare '#' must survive and is popped before the
// text is returned.
std::string toUtf8(const std::vector<unsigned>& utf16) {
    wide_text wide = wideOf(utf16);
    int length = static_cast<int>(wide.size());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    EXPECT_GT(bytes, 0);
    std::string utf8(static_cast<size_t>(bytes) + 1, '#');
    EXPECT_EQ(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], bytes, nullptr, nullptr),
        bytes);
    EXPECT_EQ(utf8.back(), '#') << "wrote beyond the count";
    utf8.pop_back();
    return utf8;
}

// With flags of 0, a malformed byte becomes U+FFFD instead of failing the call, and the letters
// around it are kept: "a\x80z" still gives three units.
TEST(TextConversion, Utf8ToUtf16) {
    const struct {
        const char* name;
        std::string utf8;
        std::vector<unsigned> utf16;
    } cases[] = {
        {"ASCII", "quon.exe", {'q', 'u', 'o', 'n', '.', 'e', 'x', 'e'}},
        {"two-byte sequence", "h\xC3\xA9", {'h', 0xE9}},
        {"three-byte sequence", "\xE2\x82\xAC", {0x20AC}},
        {"four-byte sequence: a surrogate pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"0 byte inside the length", std::string("a\0b", 3), {'a', 0, 'b'}},
        {"stray continuation byte", "a\x80z", {'a', 0xFFFD, 'z'}},
        {"byte that never occurs", "a\xFFz", {'a', 0xFFFD, 'z'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf16(c.utf8), c.utf16);
    }
}

// An unpaired surrogate becomes EF BF BD, the three bytes of U+FFFD, and the unit after it is
// still converted. Some literals are split before "a" because the hex escape would otherwise take
// that letter as another digit.
TEST(TextConversion, Utf16ToUtf8) {
    const struct {
        const char* name;
        std::vector<unsigned> utf16;
        std::string utf8;
    } cases[] = {
        {"ASCII", {'a', 'b'}, "ab"},
        {"two-byte sequence", {0xE9}, "\xC3\xA9"},
        {"three-byte sequence", {0x20AC}, "\xE2\x82\xAC"},
        {"surrogate pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"0 unit inside the length", {'a', 0, 'b'}, std::string("a\0b", 3)},
        {"lone high surrogate", {0xD800}, "\xEF\xBF\xBD"},
        {"lone low surrogate",
         {0xDC00, 'a'},
         "\xEF\xBF\xBD"
         "a"},
        {"high surrogate before a letter",
         {0xD83D, 'a'},
         "\xEF\xBF\xBD"
         "a"},
        {"high surrogate at the end", {'a', 0xD83D}, "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(c.utf16), c.utf8);
    }
}

// A length of -1 reads up to the 0 and counts it as well: 'h', 0xE9 and 0 are 3 units, or 1 + 2 +
// 1 = 4 bytes.
TEST(TextConversion, LengthMinusOneIncludesTheTerminator) {
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    WCHAR wide[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, wide, 4), 3);
    EXPECT_EQ(unitsOf(wide, 4), (std::vector<unsigned>{'h', 0xE9, 0, 0x7777}));

    const WCHAR source[] = {'h', 0xE9, 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, source, -1, nullptr, 0, nullptr, nullptr), 4);
    // The literal sets four '#' and a closing 0. The expected text therefore ends in two 0 bytes,
    // the converted terminator and this fifth byte.
    char bytes[5] = "####";
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, source, -1, bytes, 5, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(bytes, 5), std::string("h\xC3\xA9\0\0", 5));
}

TEST(TextConversion, TooSmallABufferFails) {
    WCHAR wide[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 2), 0); // no room for the 0

    // The sign takes 3 bytes in UTF-8, so 2 are too few for it alone, and 3 are too few once -1
    // adds the terminator.
    const WCHAR euro[] = {0x20AC, 0};
    char bytes[3];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, euro, 1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, euro, -1, bytes, 3, nullptr, nullptr), 0);
}

} // namespace
} // namespace quon::test
