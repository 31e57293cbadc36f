#include "app/roles.h"

#include <gtest/gtest.h>

namespace quon {
namespace {

TEST(Roles, OnlyAPathEndingInBackslashQuonExeIsTheRelaunchRole) {
    const struct {
        const char* path;
        bool relaunch;
    } cases[] = {
        {"C:\\Program Files\\Quon\\quon.exe", true},
        {"\\quon.exe", true}, // exactly the suffix
        {"C:\\Program Files\\Quon\\QUON.EXE", false},
        {"C:\\Program Files\\Quon\\Quon.exe", false},
        {"C:\\Program Files\\Quon\\updater.exe", false},
        {"C:\\Program Files\\Quon\\quon.exe.bak", false},
        {"C:/Program Files/Quon/quon.exe", false},
        {"quon.exe", false}, // no backslash
        {"uon.exe", false},  // shorter than the suffix
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isRelaunchRole(string(c.path)), c.relaunch);
    }
}

// An unreadable own path leaves the string without a block.
TEST(Roles, AnUnallocatedPathIsTheUpdaterRole) {
    EXPECT_FALSE(isRelaunchRole(string()));
}

} // namespace
} // namespace quon
