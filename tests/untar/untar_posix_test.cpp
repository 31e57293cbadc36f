// What only the POSIX build does or can show: execute bits from the tar mode, and a member whose
// last write fails (a file size limit makes writes past it fail; Windows has nothing like it).

#include "tests/support/byte_pattern.h"
#include "tests/support/tar_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/untar/extraction.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

// The process umask, for as long as it lives.
class umask_scope {
public:
    explicit umask_scope(mode_t mask) : previous(umask(mask)) {}
    ~umask_scope() { umask(previous); }
    umask_scope(const umask_scope&) = delete;
    umask_scope& operator=(const umask_scope&) = delete;

private:
    mode_t previous;
};

// Files cannot grow beyond limit bytes while it lives: a write past it fails with EFBIG, since
// SIGXFSZ is ignored meanwhile.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved;
        capped.rlim_cur = limit;
        active = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

    bool active;

private:
    rlimit saved;
    void (*savedHandler)(int);
};

mode_t permissions(const fs::path& p) {
    struct stat info;
    if (stat(p.c_str(), &info) != 0) {
        return 07777;
    }
    return info.st_mode & 07777;
}

TEST(UntarPosix, GivesARegularFileTheExecuteBitsOfItsTarMode) {
    struct mode_case {
        unsigned tarMode;
        mode_t mask;
        mode_t expected; // a new file's 0666 within the umask, plus the execute bits
    };
    const std::vector<mode_case> cases = {
        {0644, 022, 0644}, {0755, 022, 0755}, {0700, 022, 0744},
        {0711, 022, 0755}, {0755, 077, 0700}, {0777, 0, 0777},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::oct << "mode " << c.tarMode << ", umask " << c.mask);
        temp_dir dir;
        umask_scope mask(c.mask);
        extraction result = extractBytes(
            dir.path() / "archive.tgz",
            gzipWrap(tar_writer().file("run.sh", "#!/bin/sh\n", c.tarMode).zeroBlocks(2).bytes()),
            dir.windowsPath());
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        EXPECT_EQ(permissions(dir.path() / "run.sh"), c.expected);
    }
}

TEST(UntarPosix, AFailedLastWriteOfAMemberIsReported) {
    // 600 bytes: the 88 after the first block wait in the file buffer until the end of the
    // member. 1000: the second piece is large enough to be written at once.
    for (size_t size : {600u, 1000u}) {
        SCOPED_TRACE(size);
        temp_dir dir;
        const std::string data = bytePattern(size);
        writeFile(dir.path() / "archive.tgz",
                  gzipWrap(tar_writer().file("tail.bin", data).zeroBlocks(2).bytes()));
        extraction result{true, ""};
        {
            file_size_limit limit(512);
            ASSERT_TRUE(limit.active);
            result = extract(dir.windowsPath("archive.tgz"), dir.windowsPath());
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.lines, "Untar " + dir.windowsPath("archive.tgz") +
                                    ": ostream data failed: " + dir.windowsPath("tail.bin") + "\n");
        EXPECT_EQ(readFile(dir.path() / "tail.bin"), data.substr(0, 512));
    }
}

} // namespace
} // namespace quon::test
