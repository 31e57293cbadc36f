// Entry names that would leave the destination are refused before anything is created, wherever
// the ".." stands and whichever separator surrounds it.

#include "tests/support/tar_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/untar/extraction.h"
#include "untar/tar_header.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

// Each name is checked alone, with no destination and no files. The table fixes the rule per
// component, split at '/' or '\': two or more dots with nothing but spaces among them count as
// leaving, so "...", ".. " and ". ." do, while ". ", " " and ".b." do not.
TEST(LeavesDestination, FindsAParentComponentBetweenEitherSeparator) {
    struct name_case {
        const char* name;
        bool leaves;
    };
    // Depth is not weighed: "a/../b" resolves back inside the destination, yet it counts as
    // leaving, because one such component is enough. An empty name and an empty component, as in
    // "a//b", pass.
    const std::vector<name_case> cases = {
        {"..", true},     {"../x", true},         {"..\\x", true},    {"a/..", true},
        {"a\\..", true},  {"a/../b", true},       {"a\\..\\b", true}, {"a/..\\b", true},
        {"../", true},    {"a/b/../../..", true}, {"x", false},       {"", false},
        {".", false},     {"./x", false},         {"...", true},      {"..a/x", false},
        {"a../x", false}, {"a/..b", false},       {"a/b..", false},   {"a/.../b", true},
        {".. /x", true},  {"a/. ./b", true},      {" ..\\x", true},   {". /x", false},
        {"a/ /b", false}, {"a/.b./c", false},     {"a//b", false},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leavesDestination(string(c.name)), c.leaves);
    }
}

// The destination lies three levels below the temporary directory, so that every name tried
// here resolves inside it and anything created by mistake shows.
class Traversal : public ::testing::Test {
protected:
    // All three levels exist before the first snapshot of the tree, so they do not show up later
    // as a difference.
    void SetUp() override { fs::create_directories(destDir()); }

    // From here "../../../escaped.txt" resolves to escaped.txt directly in the temporary
    // directory, the highest place a name in these tests reaches, and treeOf(dir.path()) still
    // covers it.
    fs::path destDir() const { return dir.path() / "outer" / "inner" / "dest"; }
    std::string archivePath() const { return dir.windowsPath("archive.tgz"); }

    // The archive lies in the temporary directory itself, outside the destination but inside the
    // tree that the refusal test compares.
    extraction run(const tar_writer& tar) {
        return extractBytes(dir.path() / "archive.tgz", gzipWrap(tar.bytes()),
                            windowsForm(destDir()));
    }

    temp_dir dir;
};

TEST_F(Traversal, RefusesADotDotComponentBeforeCreatingAnything) {
    struct entry_case {
        const char* what;
        char typeflag;
        std::string prefix;
        std::string name;
        std::string shown; // the entry's name as the line gives it
    };
    // Where a prefix is given, shown is prefix, '/' and name joined: ".." and "escaped.txt" give
    // "../escaped.txt". That name is harmless by itself, so the case passes only if the joined
    // path is what gets checked. "new/.." would end up at the destination itself and is still
    // refused, without "new" being made.
    const std::vector<entry_case> cases = {
        {"file, at the start", '0', "", "../escaped.txt", "../escaped.txt"},
        {"file, backslash", '0', "", "..\\escaped.txt", "..\\escaped.txt"},
        {"file, in the middle", '0', "", "a/../../escaped.txt", "a/../../escaped.txt"},
        {"file, in the middle, backslashes", '0', "", "a\\..\\..\\escaped.txt",
         "a\\..\\..\\escaped.txt"},
        {"file, three levels up", '0', "", "../../../escaped.txt", "../../../escaped.txt"},
        {"file, at the end", '0', "", "new/..", "new/.."},
        {"file, alone", '0', "", "..", ".."},
        {"file, three dots", '0', "", ".../escaped.txt", ".../escaped.txt"},
        {"file, dots and a space", '0', "", ".. /escaped.txt", ".. /escaped.txt"},
        {"directory, at the start", '5', "", "../escaped/", "../escaped/"},
        {"directory, in the middle", '5', "", "a/../../escaped/", "a/../../escaped/"},
        {"directory, backslash", '5', "", "..\\escaped/", "..\\escaped/"},
        {"directory, at the end", '5', "", "new/../", "new/../"},
        {"prefix alone", '0', "..", "escaped.txt", "../escaped.txt"},
        {"prefix, in the middle", '0', "a/../..", "escaped.txt", "a/../../escaped.txt"},
        {"prefix joined to a name that climbs", '0', "a", "../../escaped.txt",
         "a/../../escaped.txt"},
        {"prefix, directory", '5', "../new", "escaped/", "../new/escaped/"},
    };
    // One snapshot serves the whole loop, because a refused entry must leave the tree as it was.
    // It holds only the three directory levels, as no archive has been written yet.
    const auto before = treeOf(dir.path());
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.what);
        tar_fields fields;
        fields.typeflag = c.typeflag;
        fields.prefix = c.prefix;
        fields.name = c.name;
        extraction result =
            run(tar_writer().entry(fields, c.typeflag == '0' ? "escaped" : "").zeroBlocks(2));
        EXPECT_FALSE(result.ok);
        // Comparing the whole text also shows that the refusal is the only line printed.
        EXPECT_EQ(result.lines, "Untar " + archivePath() +
                                    ": refused entry outside the destination: " + c.shown + "\n");
        auto after = treeOf(dir.path());
        // run() put the archive there after the snapshot was taken, so it has to go before the two
        // trees can be equal.
        after.erase("archive.tgz");
        EXPECT_EQ(after, before);
    }
}

// Here each component that begins with or contains ".." also has a letter, which makes it an
// ordinary name. "..d" is tried both as a directory and as the parent of a file.
TEST_F(Traversal, AcceptsNamesThatOnlyLookLikeDotDot) {
    // No name ends in a dot: Windows would drop it.
    const tar_writer tar = tar_writer()
                               .file("..a", "1")
                               .file("a..b", "2")
                               .file("...c", "3")
                               .directory("..d/")
                               .file("..d/..f", "4")
                               .zeroBlocks(2);
    extraction result = run(tar);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.lines, "");
    // Equality of the whole tree shows that the names were kept byte for byte and that nothing
    // else appeared.
    EXPECT_EQ(treeOf(destDir()),
              (std::map<std::string, std::string>{
                  {"..a", "1"}, {"a..b", "2"}, {"...c", "3"}, {"..d", "<dir>"}, {"..d/..f", "4"}}));
}

} // namespace
} // namespace quon::test
