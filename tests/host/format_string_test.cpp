/*
 * Checks the text formatString produces, for short results and around the limit of 1023 bytes.
 */
#include "host/format_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quon::test {
namespace {

std::string text(const string& s) {
    return std::string(s.data(), s.length());
}

TEST(FormatString, FormatsByThePrintfRules) {
    EXPECT_EQ(text(formatString("%u:%s", 4294967295u, "text")), "4294967295:text");
    EXPECT_EQ(text(formatString("Untar %s: ", "")), "Untar : ");
}

TEST(FormatString, CutsALongResultToItsFirst1023Bytes) {
    struct length_case {
        size_t produced;
        size_t kept;
    };
    for (length_case c :
         std::vector<length_case>{{1022, 1022}, {1023, 1023}, {1024, 1023}, {5000, 1023}}) {
        SCOPED_TRACE(c.produced);
        // The cut falls inside the number as well as inside the text.
        std::string expected;
        // Runs through the alphabet over and over, so that a shifted or wrongly cut text differs
        // from the expected one.
        for (size_t i = 0; expected.size() < c.produced; ++i) {
            expected += static_cast<char>('a' + i % 26);
        }
        // Leaves room for the five digits: 1024 gives 1019 letters and "12345", of which the first
        // 1023 bytes end in "1234".
        const std::string body = expected.substr(0, c.produced - 5);
        EXPECT_EQ(text(formatString("%s%u", body.c_str(), 12345u)),
                  (body + "12345").substr(0, c.kept));
    }
}

} // namespace
} // namespace quon::test
