/*
 * Checks the Win32 calls for attributes, directory creation, deletion and copying on real files.
 * The tests set the scene with the test support and std::filesystem, make the call with a widened
 * Windows path, and then look at the disk as well as at the result. Failing calls are held to two
 * things: some of them must set an error code, and what was on the disk must stay as it was.
 */
#include "platform/win32.h"
#include "tests/platform/wide_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

// A name outside ASCII, with a character beyond the Basic Multilingual Plane.
const char* const unusualName = "d\xC3\xA9j\xC3\xA0-\xE2\x82\xAC-\xF0\x9F\x98\x80";

DWORD attributes(const std::string& windowsPath) {
    return GetFileAttributesW(widen(windowsPath).c_str());
}

TEST(FileAttributes, TellDirectoriesFromFilesAndMissingPaths) {
    temp_dir dir;
    writeFile(dir.path() / "file.txt", "text");
    fs::create_directory(dir.path() / "sub");

    DWORD ofDirectory = attributes(dir.windowsPath("sub"));
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it is ruled out
    // before the bit is tested.
    ASSERT_NE(ofDirectory, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(ofDirectory & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(attributes(dir.windowsPath()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    DWORD ofFile = attributes(dir.windowsPath("file.txt"));
    ASSERT_NE(ofFile, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ofFile & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // The three ways to be missing: no such name, no such parent, and a parent that is a file.
    for (const char* missing : {"missing.txt", "missing\\inside.txt", "file.txt\\inside.txt"}) {
        SCOPED_TRACE(missing);
        // Cleared first, so that a non-zero code afterwards comes from this call and not from an
        // earlier one.
        SetLastError(0);
        EXPECT_EQ(attributes(dir.windowsPath(missing)), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(GetLastError(), 0u);
    }
}

TEST(DirectoryCreation, CreatesOnceAndFailsOnWhatExists) {
    temp_dir dir;
    const std::string path = dir.windowsPath("made");
    EXPECT_TRUE(CreateDirectoryW(widen(path).c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(dir.path() / "made"));
    EXPECT_NE(attributes(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    SetLastError(0);
    // Creating a directory that exists is a failure here, unlike in a helper that only wants it to
    // be there.
    EXPECT_FALSE(CreateDirectoryW(widen(path).c_str(), nullptr));
    EXPECT_NE(GetLastError(), 0u);

    // A file that has the name already blocks the creation and must still be a file afterwards.
    writeFile(dir.path() / "file", "x");
    EXPECT_FALSE(CreateDirectoryW(widen(dir.windowsPath("file")).c_str(), nullptr));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "file"));

    // One level at a time: a missing parent is not made.
    EXPECT_FALSE(CreateDirectoryW(widen(dir.windowsPath("no\\such")).c_str(), nullptr));
    EXPECT_FALSE(fs::exists(dir.path() / "no"));
}

TEST(DirectoryCreation, TakesAUtf16Name) {
    temp_dir dir;
    EXPECT_TRUE(CreateDirectoryW(widen(dir.windowsPath(unusualName)).c_str(), nullptr));
    // Looked up by its UTF-8 name, so a directory created under a garbled name would not be found.
    EXPECT_TRUE(fs::is_directory(dir.path() / fs::u8path(unusualName)));
}

TEST(FileDeletion, RemovesFilesOnly) {
    temp_dir dir;
    writeFile(dir.path() / fs::u8path(unusualName), "x");
    EXPECT_TRUE(DeleteFileW(widen(dir.windowsPath(unusualName)).c_str()));
    EXPECT_FALSE(fs::exists(dir.path() / fs::u8path(unusualName)));

    SetLastError(0);
    // The same call as above now fails, because the file is gone.
    EXPECT_FALSE(DeleteFileW(widen(dir.windowsPath(unusualName)).c_str()));
    EXPECT_NE(GetLastError(), 0u);

    // The directory is empty, so the refusal is due to its being a directory and not to its
    // contents.
    fs::create_directory(dir.path() / "sub");
    EXPECT_FALSE(DeleteFileW(widen(dir.windowsPath("sub")).c_str()));
    EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
}

TEST(FileCopy, CopiesEveryByteAndReplacesAnExistingTarget) {
    temp_dir dir;
    std::string content;
    for (int i = 0; i < 200000; ++i) {
        // Only the low eight bits are kept. As 7 is odd, each run of 256 bytes holds every byte
        // value once, 0 and line feeds included. The total of 200000 is no multiple of 256, so
        // copying in blocks of 256 bytes, or a larger power of two, ends with a partial block.
        content.push_back(static_cast<char>(i * 7));
    }
    writeFile(dir.path() / "source.bin", content);
    const wide_text source = widen(dir.windowsPath("source.bin"));

    // FALSE as the last argument allows the target to exist; TRUE makes an existing target an
    // error.
    EXPECT_TRUE(CopyFileW(source.c_str(), widen(dir.windowsPath("new.bin")).c_str(), FALSE));
    EXPECT_EQ(readFile(dir.path() / "new.bin"), content);

    // A longer target is replaced, not overwritten in place.
    writeFile(dir.path() / "small.bin", "small");
    // The old target is 200004 bytes long and the source five, so any bytes left over from the old
    // file would show.
    writeFile(dir.path() / "old.bin", content + "tail");
    const wide_text small = widen(dir.windowsPath("small.bin"));
    EXPECT_TRUE(CopyFileW(small.c_str(), widen(dir.windowsPath("old.bin")).c_str(), FALSE));
    EXPECT_EQ(readFile(dir.path() / "old.bin"), "small");
    // The source must come through unchanged.
    EXPECT_EQ(readFile(dir.path() / "small.bin"), "small");
}

TEST(FileCopy, FailsWithoutTouchingTheTarget) {
    temp_dir dir;
    writeFile(dir.path() / "source", "new");
    writeFile(dir.path() / "target", "old");
    const wide_text source = widen(dir.windowsPath("source"));

    EXPECT_FALSE(CopyFileW(source.c_str(), widen(dir.windowsPath("target")).c_str(), TRUE));
    EXPECT_EQ(readFile(dir.path() / "target"), "old");

    SetLastError(0);
    EXPECT_FALSE(CopyFileW(widen(dir.windowsPath("missing")).c_str(),
                           widen(dir.windowsPath("made")).c_str(), FALSE));
    EXPECT_NE(GetLastError(), 0u);
    // A missing source must be noticed without leaving an empty target behind.
    EXPECT_FALSE(fs::exists(dir.path() / "made"));
}

TEST(FileCopy, RefusesTheSourceItselfAndDirectories) {
    temp_dir dir;
    writeFile(dir.path() / "source", "new");
    const wide_text source = widen(dir.windowsPath("source"));

    // Windows holds the source open while it creates the target, so a copy onto the source
    // itself is refused rather than truncating it.
    EXPECT_FALSE(CopyFileW(source.c_str(), source.c_str(), FALSE));
    EXPECT_EQ(readFile(dir.path() / "source"), "new");

    fs::create_directory(dir.path() / "sub");
    // CopyFileW copies single files; given a directory it fails and creates nothing under the
    // target name.
    EXPECT_FALSE(CopyFileW(widen(dir.windowsPath("sub")).c_str(),
                           widen(dir.windowsPath("copy")).c_str(), FALSE));
    EXPECT_FALSE(fs::exists(dir.path() / "copy"));
}

} // namespace
} // namespace quon::test
