/*
 * Checks both what toUtf8 returns and what it prints: the conversions run under a console_capture,
 * and the tests expect it to stay empty.
 */
#include "host/to_utf8.h"

#include "tests/host/console_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace quon::test {
namespace {

std::string converted(const WCHAR* wide, std::string* printed) {
    console_capture console;
    string result = toUtf8(wide);
    *printed = console.text();
    // Copied by length, so a stray 0 byte at the end would show.
    return std::string(result.data(), result.length());
}

TEST(ToUtf8, GivesTheEmptyStringForNullAndEmptyWithoutAWord) {
    const WCHAR empty[] = {0};
    // The cast gives both elements one type, without which the list's type could not be deduced.
    for (const WCHAR* wide : {static_cast<const WCHAR*>(nullptr), empty}) {
        std::string printed;
        EXPECT_EQ(converted(wide, &printed), "");
        EXPECT_EQ(printed, "");
    }
}

TEST(ToUtf8, ConvertsEveryPlane) {
    // "dé€" and U+1F600 as a surrogate pair
    const WCHAR wide[] = {0x64, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0x2F, 0};
    std::string printed;
    EXPECT_EQ(converted(wide, &printed), "d\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80/");
    EXPECT_EQ(printed, "");
}

} // namespace
} // namespace quon::test
