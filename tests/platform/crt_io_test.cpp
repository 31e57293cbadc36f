/*
 * Exercises the C runtime's descriptor calls and _msize. The file tests work in a temporary
 * directory of their own and open files by Windows-form paths. What was written is read back with
 * readFile, independently of the calls under test. The open flags are plain numbers that the
 * assertions below tie to the runtime's names.
 */
#include "platform/crt.h"
#include "tests/platform/wide_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

// The flag values the file streams pass, spelled with the C runtime's names.
constexpr int writeTruncate = 769;
constexpr int writeTruncateBinary = 33537;
constexpr int writeAppend = 265;
constexpr int writeAppendBinary = 33033;
constexpr int readBinary = 32768;
// The build stops if the runtime numbers its flags differently. The values are sums of bits: 769
// is 1 + 256 + 512, and _O_BINARY adds 32768 to make 33537.
static_assert((_O_WRONLY | _O_CREAT | _O_TRUNC) == writeTruncate, "");
static_assert((_O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY) == writeTruncateBinary, "");
static_assert((_O_WRONLY | _O_CREAT | _O_APPEND) == writeAppend, "");
static_assert((_O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY) == writeAppendBinary, "");
static_assert((_O_RDONLY | _O_BINARY) == readBinary, "");

TEST(CrtFiles, WriteModesCreateTruncateOrAppend) {
    // No line feeds: text mode would translate them on Windows.
    const struct {
        int flags;
        bool existing;
        std::string expected;
    } cases[] = {
        {writeTruncate, false, "new"},       {writeTruncate, true, "new"},
        {writeTruncateBinary, false, "new"}, {writeTruncateBinary, true, "new"},
        {writeAppend, false, "new"},         {writeAppend, true, "old contentnew"},
        {writeAppendBinary, false, "new"},   {writeAppendBinary, true, "old contentnew"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + (c.existing ? " over a file" : " new"));
        // A new directory for each row, so that the file exists beforehand only where the row says
        // so.
        temp_dir dir;
        if (c.existing) {
            writeFile(dir.path() / "file", "old content");
        }
        // _O_CREAT calls for the permission argument; it takes effect only when the file is
        // created.
        int fd = _open(dir.windowsPath("file").c_str(), c.flags, 0666);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(_write(fd, "new", 3), 3);
        EXPECT_EQ(_close(fd), 0);
        // The old content is longer than "new", so a mode that overwrote without truncating would
        // leave "new content".
        EXPECT_EQ(readFile(dir.path() / "file"), c.expected);
    }
}

// A directory is not a file to read: Windows refuses it, and the stand-in must too, or a
// directory named like the package would be read as an empty file.
TEST(CrtFiles, ADirectoryDoesNotOpenAsAFile) {
    temp_dir dir;
    fs::create_directory(dir.path() / "sub");
    const std::string path = dir.windowsPath("sub");
    for (int flags : {readBinary, _O_RDONLY}) {
        SCOPED_TRACE(flags);
        int fd = _open(path.c_str(), flags);
        EXPECT_EQ(fd, -1);
        // EXPECT_EQ lets the test go on after a failure, so a descriptor opened against
        // expectation is closed here.
        if (fd >= 0) {
            _close(fd);
        }
    }
}

TEST(CrtFiles, BinaryModePassesEveryByteAndSeeks) {
    temp_dir dir;
    // The length is given because the 0 byte would end the text early. Text mode on Windows would
    // translate the line ends and take 0x1A for the end of the file, so these bytes tell the modes
    // apart.
    const std::string bytes("line\nnext\r\n\0\x1A end", 17);
    const std::string path = dir.windowsPath("data.bin");
    int out = _open(path.c_str(), writeTruncateBinary, 0666);
    ASSERT_GE(out, 0);
    EXPECT_EQ(_write(out, bytes.data(), static_cast<unsigned>(bytes.size())), 17);
    char ignored;
    EXPECT_EQ(_read(out, &ignored, 1), -1) << "a write-only descriptor reads nothing";
    EXPECT_EQ(_close(out), 0);
    EXPECT_EQ(readFile(dir.path() / "data.bin"), bytes);

    int in = _open(path.c_str(), readBinary);
    ASSERT_GE(in, 0);
    char buffer[32] = {};
    EXPECT_EQ(_read(in, buffer, sizeof buffer), 17);
    EXPECT_EQ(std::string(buffer, 17), bytes);
    // The end of the file is reported as 0, which is distinct from the -1 of a failed read.
    EXPECT_EQ(_read(in, buffer, sizeof buffer), 0) << "at the end";
    // The result is the new offset from the start, whatever the origin: 17 at the end, then 5,
    // then 5 + 2 = 7. The read that follows therefore begins at the "x" of "next".
    EXPECT_EQ(_lseek(in, 0, SEEK_END), 17);
    EXPECT_EQ(_lseek(in, 5, SEEK_SET), 5);
    EXPECT_EQ(_lseek(in, 2, SEEK_CUR), 7);
    EXPECT_EQ(_read(in, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "xt\r\n");
    EXPECT_EQ(_close(in), 0);
}

TEST(CrtFiles, WideNamesOutsideAscii) {
    temp_dir dir;
    // Split because a hex escape takes in all hex digits that follow: the "be" of "ber" would
    // become part of \xBC.
    const std::string name = "\xC3\xBC"
                             "ber-\xE2\x82\xAC-\xF0\x9F\x98\x80.bin";
    const wide_text path = widen(dir.windowsPath(name));
    int out = _wopen(path.c_str(), writeTruncateBinary, 0666);
    ASSERT_GE(out, 0);
    EXPECT_EQ(_write(out, "abc", 3), 3);
    EXPECT_EQ(_close(out), 0);
    EXPECT_EQ(readFile(dir.path() / fs::u8path(name)), "abc");

    int in = _wopen(path.c_str(), readBinary);
    ASSERT_GE(in, 0);
    char buffer[4];
    // Asking for more than the file holds gives the shorter count, not an error.
    EXPECT_EQ(_read(in, buffer, 4), 3);
    EXPECT_EQ(_close(in), 0);
}

TEST(CrtFiles, MissingFileDoesNotOpenForReading) {
    temp_dir dir;
    EXPECT_EQ(_open(dir.windowsPath("missing").c_str(), readBinary), -1);
    EXPECT_EQ(_wopen(widen(dir.windowsPath("missing")).c_str(), readBinary), -1);
    // _O_CREAT creates the file but not a missing parent directory.
    EXPECT_EQ(_open(dir.windowsPath("missing\\file").c_str(), writeTruncateBinary, 0666), -1);
}

TEST(CrtHeap, UsableSizeCoversTheRequest) {
    for (size_t bytes : {1u, 7u, 8u, 15u, 16u, 24u, 1000u, 65536u}) {
        SCOPED_TRACE(bytes);
        void* block = malloc(bytes);
        ASSERT_NE(block, nullptr);
        // The heap may round a request up, so only the lower bound can be checked.
        EXPECT_GE(_msize(block), bytes);
        free(block);
    }
}

} // namespace
} // namespace quon::test
