#include "host/error_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quon::test {
namespace {

std::string text(const string& s) {
    return std::string(s.data(), s.length());
}

TEST(SystemErrorText, GivesTheNumberAColonAndTheSystemsText) {
    // ERROR_FILE_NOT_FOUND on Windows, ENOENT elsewhere: a code with a text either way.
    const std::string notFound = text(systemErrorText(2));
    ASSERT_GT(notFound.size(), 2u);
    EXPECT_EQ(notFound.substr(0, 2), "2:");
    const std::string accessDenied = text(systemErrorText(5));
    ASSERT_GT(accessDenied.size(), 2u);
    EXPECT_EQ(accessDenied.substr(0, 2), "5:");
    EXPECT_NE(notFound.substr(2), accessDenied.substr(2));
}

TEST(SystemErrorText, GivesTheNumberAndColonAloneWithoutAText) {
    // The customer bit: no system message has it. The largest code shows unsigned.
    EXPECT_EQ(text(systemErrorText(0x20003039u)), "536883257:");
    EXPECT_EQ(text(systemErrorText(0xFFFFFFFFu)), "4294967295:");
}

} // namespace
} // namespace quon::test
