/*
 * Tests createDirectoryParents by its two visible effects, the text it prints and the directories
 * it leaves. Each test works in a fresh temp_dir and compares the whole tree, so a stray directory
 * fails it too. Success is expected to be silent, while a failure names both the full argument and
 * the piece where the walk stopped.
 */
#include "untar/filetool.h"

#include "tests/host/console_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/untar/extraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

using tree = std::map<std::string, std::string>;

// What createDirectoryParents printed.
std::string createParents(const std::string& directory) {
    console_capture console;
    filetool::createDirectoryParents(string(directory.c_str()));
    return console.text();
}

TEST(CreateDirectoryParents, CreatesEachMissingLevelFromTheRootDown) {
    temp_dir dir;
    // With "a" in place beforehand, the call has to pass an existing level before it creates b and
    // c.
    fs::create_directory(dir.path() / "a");
    EXPECT_EQ(createParents(dir.windowsPath("a\\b\\c\\")), "");
    EXPECT_EQ(treeOf(dir.path()), (tree{{"a", "<dir>"}, {"a/b", "<dir>"}, {"a/b/c", "<dir>"}}));
    // All there already: nothing to do, nothing to say.
    EXPECT_EQ(createParents(dir.windowsPath("a\\b\\c\\")), "");
}

TEST(CreateDirectoryParents, StopsAtAPieceThatIsAFile) {
    temp_dir dir;
    writeFile(dir.path() / "file", "x");
    // The file comes before the last piece, so the tree check also shows that nothing was made for
    // "below".
    const std::string directory = dir.windowsPath("file\\below\\");
    EXPECT_EQ(createParents(directory), "filetool: createDirectoryParents(" + directory +
                                            "): not a directory: " + dir.windowsPath("file") +
                                            "\n");
    EXPECT_EQ(treeOf(dir.path()), (tree{{"file", "x"}}));
}

TEST(CreateDirectoryParents, StopsAtAPieceThatCannotBeCreated) {
    temp_dir dir;
    // Longer than any file system takes for one name.
    const std::string tooLong = dir.windowsPath(std::string(300, 'n'));
    // The message has to name tooLong, the piece that failed, and not the level below it.
    const std::string directory = tooLong + "\\below\\";
    EXPECT_EQ(createParents(directory), "filetool: createDirectoryParents(" + directory +
                                            "): could not create directory: " + tooLong + "\n");
    EXPECT_EQ(treeOf(dir.path()), tree{});
}

} // namespace
} // namespace quon::test
