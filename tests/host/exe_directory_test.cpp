#include "host/exe_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace quon::test {
namespace {

std::string text(const string& s) {
    return std::string(s.data(), s.length());
}

// The build directory of this test as the program sees it: on drive Z:, with backslashes.
std::string expectedDirectory() {
    std::string dir = "Z:" + std::string(QUON_TEST_EXECUTABLE_DIR) + "\\";
    for (char& c : dir) {
        if (c == '/') {
            c = '\\';
        }
    }
    return dir;
}

TEST(ExeDirectory, IsTheDirectoryOfTheRunningProgramWithABackslash) {
    const std::string dir = text(exeDirectory());
    EXPECT_EQ(dir, expectedDirectory());
}

TEST(ReadOwnPath, GivesTheDirectoryAndTheFileName) {
    string own;
    ASSERT_TRUE(readOwnPath(own));
    EXPECT_EQ(text(own), expectedDirectory() + QUON_TEST_EXECUTABLE_NAME);
}

} // namespace
} // namespace quon::test
