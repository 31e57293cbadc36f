// Packages made by real archivers (fixtures/make-fixtures.sh) extract to exactly the tree they were
// made from.

#include "tests/support/temp_dir.h"
#include "tests/untar/extraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

using tree = std::map<std::string, std::string>;

// The fixtures as this build's file functions reach them: on Windows the source tree's POSIX path
// lies on drive Z:.
fs::path fixtures() {
    std::string dir = QUON_FIXTURES;
    if (fs::path::preferred_separator == '\\') {
        dir = "Z:" + dir;
    }
    return fs::u8path(dir);
}

// The tree the packages hold. Git keeps no empty directory, so the one the script archives is
// added here.
tree sourceTree() {
    tree t = treeOf(fixtures() / "tree");
    t["empty-dir"] = "<dir>";
    return t;
}

bool executable(const fs::path& p) {
    return (fs::status(p).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

TEST(Fixtures, ExtractByteForByteToTheTreeTheyWereMadeFrom) {
    struct fixture_case {
        const char* package;
        bool longPath; // GNU tar's own format is only readable without it
    };
    const std::vector<fixture_case> cases = {
        {"gnutar-ustar.tgz", true}, {"gnutar-ustar-named.tgz", true}, {"gnutar-gnu.tgz", false},
        {"bsdtar-ustar.tgz", true}, {"python-ustar.tgz", true},
    };
    const tree full = sourceTree();
    ASSERT_GT(full.size(), 10u);
    // Windows has no execute bit to compare.
    const bool executeBits = fs::path::preferred_separator == '/';
    if (executeBits) {
        ASSERT_TRUE(executable(fixtures() / "tree" / "bin" / "run.sh"));
    }
    for (const fixture_case& c : cases) {
        SCOPED_TRACE(c.package);
        temp_dir dir;
        extraction result = extract(windowsForm(fixtures() / c.package), dir.windowsPath());
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        tree expected = full;
        if (!c.longPath) {
            for (auto it = expected.begin(); it != expected.end();) {
                it = it->first.rfind("long", 0) == 0 ? expected.erase(it) : std::next(it);
            }
        }
        EXPECT_EQ(treeOf(dir.path()), expected);
        for (const auto& [name, contents] : expected) {
            if (executeBits && contents != "<dir>") {
                EXPECT_EQ(executable(dir.path() / fs::u8path(name)),
                          executable(fixtures() / "tree" / fs::u8path(name)))
                    << name;
            }
        }
    }
}

// A long-name ('L') entry is not read: its data block is taken for the next header, and the run
// stops there, loudly, with what came before it extracted.
TEST(Fixtures, GnuLongNamesFailLoudly) {
    temp_dir dir;
    const std::string package = windowsForm(fixtures() / "gnutar-gnu-longname.tgz");
    extraction result = extract(package, dir.windowsPath());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.lines, "Untar " + package + ": bad header csum\n");
    // The first path over 100 bytes is the second level below long/; members come in byte order.
    const std::string firstLong = "long/" + std::string(50, 'a') + "/";
    tree before;
    for (const auto& [name, contents] : sourceTree()) {
        if (name < firstLong) {
            before[name] = contents;
        }
    }
    EXPECT_EQ(treeOf(dir.path()), before);
}

} // namespace
} // namespace quon::test
