// The POSIX stand-in only: how Windows paths map onto this file system, and the errno values
// behind GetLastError.
#include "platform/posix/path.h"
#include "platform/win32.h"
#include "tests/platform/wide_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace quon::test {
namespace {

// Both kinds of slash become forward slashes, and a leading Z: is dropped in either case. What
// follows the drive is taken from the root even without a slash, so "Z:tmp" gives "/tmp". Without
// a drive, a relative path stays relative.
TEST(PosixPath, WindowsToPosix) {
    const struct {
        const char* windows;
        const char* posix;
    } cases[] = {
        {"Z:\\tmp\\a b\\file.txt", "/tmp/a b/file.txt"},
        {"z:/tmp/mixed\\seps", "/tmp/mixed/seps"},
        {"Z:", "/"},
        {"Z:\\", "/"},
        {"Z:tmp", "/tmp"},
        {"relative\\name", "relative/name"},
        {"\\rooted", "/rooted"},
        {"", ""},
        {"d\xC3\xA9j\xC3\xA0", "d\xC3\xA9j\xC3\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        char out[64];
        ASSERT_TRUE(posix::posixPath(c.windows, out, sizeof out));
        EXPECT_STREQ(out, c.posix);

        // The overload for wide text must give the same UTF-8 path as the one for bytes.
        wide_text wide = widen(c.windows);
        ASSERT_TRUE(posix::posixPath(wide.c_str(), out, sizeof out));
        EXPECT_STREQ(out, c.posix);
    }
}

TEST(PosixPath, OtherDrivesAndOverlongPathsFail) {
    char out[8];
    // Successful calls need not reset errno, so it is cleared to make sure the value comes from
    // the next call.
    errno = 0;
    EXPECT_FALSE(posix::posixPath("C:\\Windows", out, sizeof out));
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    // Eight bytes hold seven characters and the terminator: "/abcdefg" is one character too long,
    // while "/abcdef" below just fits.
    EXPECT_FALSE(posix::posixPath("Z:\\abcdefg", out, sizeof out));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_TRUE(posix::posixPath("Z:\\abcdef", out, sizeof out));
    EXPECT_STREQ(out, "/abcdef");
    // The slash inserted after the drive needs room too: the result would again be "/abcdefg".
    EXPECT_FALSE(posix::posixPath("Z:abcdefg", out, sizeof out));
    // Even the bare root takes two bytes, the slash and the terminator.
    EXPECT_FALSE(posix::posixPath("Z:", out, 1));
}

// The way back puts Z: only before absolute paths; relative ones just have their slashes turned.
TEST(PosixPath, PosixToWindows) {
    const struct {
        const char* posix;
        const char* windows;
    } cases[] = {
        {"/tmp/dir/file", "Z:\\tmp\\dir\\file"},
        {"/", "Z:\\"},
        {"relative/name", "relative\\name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posix);
        char out[64];
        ASSERT_TRUE(posix::windowsPath(c.posix, out, sizeof out));
        EXPECT_STREQ(out, c.windows);
    }
    // The drive makes the result longer than the input: "Z:\tmp\x" has eight characters and needs
    // nine bytes.
    char small[6];
    errno = 0;
    EXPECT_FALSE(posix::windowsPath("/tmp/x", small, sizeof small));
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(PosixPath, DriveZIsTheRootAndNoOtherDriveExists) {
    // The whole value is compared, not one bit, so the root must carry no attribute besides the
    // directory one.
    EXPECT_EQ(GetFileAttributesW(QUON_WIDE("Z:")), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(QUON_WIDE("Z:\\")), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(QUON_WIDE("C:\\")), INVALID_FILE_ATTRIBUTES);
    // The same code that posixPath leaves in errno for a drive other than Z:.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
    EXPECT_FALSE(CreateDirectoryW(QUON_WIDE("C:\\quon-test"), nullptr));
}

TEST(PosixErrors, LastErrorIsTheErrnoValueAndFormatMessageItsText) {
    temp_dir dir;
    EXPECT_EQ(GetFileAttributesW(widen(dir.windowsPath("missing")).c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
    // The temporary directory itself exists already, which gives EEXIST.
    EXPECT_FALSE(CreateDirectoryW(widen(dir.windowsPath()).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EEXIST));

    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {ENOENT, strerror(ENOENT)},
        {EACCES, strerror(EACCES)},
        {11001, "Unknown host"}, // name lookup, numbered as Windows Sockets numbers it
        {11004, "No address associated with name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        WCHAR buffer[256];
        DWORD units = FormatMessageW(0x1200, nullptr, c.code, 0, buffer, 256, nullptr);
        // The text is compared whole, so a line break at its end, as Windows puts after its own
        // messages, would fail the test.
        EXPECT_EQ(narrow(wide_text(buffer, units)), c.text);
    }
}

TEST(PosixProcess, ModuleFileNameIsTheExecutableInWindowsForm) {
    char own[PATH_MAX];
    // readlink writes no terminator, so the path is built from the count n further down.
    ssize_t n = readlink("/proc/self/exe", own, sizeof own - 1);
    ASSERT_GT(n, 0);
    WCHAR buffer[1024];
    DWORD units = GetModuleFileNameW(nullptr, buffer, 1024);
    EXPECT_EQ(narrow(wide_text(buffer, units)), windowsForm(std::string(own, n)));
}

} // namespace
} // namespace quon::test
