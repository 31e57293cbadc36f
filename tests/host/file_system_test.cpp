/*
 * Runs fileExists, isDirectory and createDirectory against a real temporary directory. The tests
 * prepare it through std::filesystem and hand the functions paths in Windows form. After the
 * creations the disk is inspected through std::filesystem again, so the functions are not judged
 * by their return values alone.
 */
#include "host/file_system.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

string path(const std::string& s) {
    return string(s.c_str());
}

// UTF-8 sequences of two, three and four bytes; the last one becomes a surrogate pair in UTF-16.
const std::string unusualName = "d\xC3\xA9j\xC3\xA0-\xE2\x82\xAC-\xF0\x9F\x98\x80";

TEST(FileSystem, TellsFilesFromDirectoriesAndMissingPaths) {
    temp_dir dir;
    writeFile(dir.path() / "file.txt", "text");
    fs::create_directory(dir.path() / "sub");
    fs::create_directory(dir.path() / fs::u8path(unusualName));
    struct path_case {
        std::string name;
        bool exists;
        bool directory;
    };
    // A path that goes through a file counts as missing, and a forward slash at the end does not
    // hide a directory.
    const std::vector<path_case> cases = {
        {"sub", true, true},       {unusualName, true, true},         {"file.txt", true, false},
        {"missing", false, false}, {"file.txt\\below", false, false}, {"sub/", true, true},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileExists(path(dir.windowsPath(c.name))), c.exists);
        EXPECT_EQ(isDirectory(path(dir.windowsPath(c.name))), c.directory);
    }
}

TEST(FileSystem, CreatesOneLevelAndAcceptsAnExistingDirectory) {
    temp_dir dir;
    writeFile(dir.path() / "file.txt", "text");
    struct create_case {
        std::string name;
        bool result;
    };
    // The rows share one directory and run in order: the second "made" finds what the first one
    // created.
    const std::vector<create_case> cases = {
        {"made", true},             // new
        {"made", true},             // there already
        {unusualName, true},        // the name reaches the system as UTF-16
        {"file.txt", false},        // a file is no directory
        {"no\\such\\level", false}, // one level only
    };
    for (const create_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(createDirectory(path(dir.windowsPath(c.name))), c.result);
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "made"));
    EXPECT_TRUE(fs::is_directory(dir.path() / fs::u8path(unusualName)));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "file.txt"));
    // The refused two-level creation must not leave its first level behind.
    EXPECT_FALSE(fs::exists(dir.path() / "no"));
}

} // namespace
} // namespace quon::test
