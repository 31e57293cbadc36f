/*
 * Carries out Windows file calls with POSIX ones. Each call first turns its wide path into a
 * native one in a PATH_MAX buffer, and a failure there or in the system call is recorded as the
 * last error before the failure value is returned. Copying also keeps both files in scope-bound
 * descriptors, so its early returns close them.
 */
#include "platform/posix/last_error.h"
#include "platform/posix/path.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

using quon::posix::failWith;
using quon::posix::failWithErrno;
using quon::posix::posixPath;

DWORD GetFileAttributesW(LPCWSTR path) {
    char native[PATH_MAX];
    struct stat info;
    if (!posixPath(path, native, sizeof native) || stat(native, &info) != 0) {
        failWithErrno();
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    // Only the owner's write bit decides: 0644 is normal, 0444 read-only.
    return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

BOOL CreateDirectoryW(LPCWSTR path, void*) {
    char native[PATH_MAX];
    // The umask trims the mode: 022 gives 0755. An existing directory makes mkdir fail.
    if (!posixPath(path, native, sizeof native) || mkdir(native, 0777) != 0) {
        return failWithErrno();
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    char native[PATH_MAX];
    if (!posixPath(path, native, sizeof native) || unlink(native) != 0) {
        return failWithErrno();
    }
    return TRUE;
}

namespace {

// Closes a descriptor on every way out of a scope.
class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would close the same descriptor twice.
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// One write may take only part: 40000 of 65536 bytes leaves 25536 for the next pass. A result of 0
// counts as failure, so the loop cannot spin.
bool writeAll(int fd, const char* bytes, ssize_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        count -= n;
    }
    return true;
}

} // namespace

BOOL CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists) {
    char from[PATH_MAX];
    char to[PATH_MAX];
    if (!posixPath(source, from, sizeof from) || !posixPath(target, to, sizeof to)) {
        return failWithErrno();
    }
    descriptor in(open(from, O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (in.get() < 0 || fstat(in.get(), &info) != 0) {
        return failWithErrno();
    }
    // Windows refuses both before it creates the target: a directory is no file to copy, and the
    // open source cannot be opened again for writing. Here O_TRUNC would empty the source.
    if (S_ISDIR(info.st_mode)) {
        return failWith(EISDIR);
    }
    struct stat existing;
    // Device and inode identify the file itself, so a hard or symbolic link to the source is
    // caught as well as the same path. A failed stat lets the copy go on, as the target may not
    // exist yet.
    if (stat(to, &existing) == 0 && existing.st_dev == info.st_dev &&
        existing.st_ino == info.st_ino) {
        return failWith(EBUSY);
    }
    // O_EXCL makes the existence test and the creation one step, so no file can appear between
    // them.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    descriptor out(open(to, flags, info.st_mode & 0777));
    if (out.get() < 0) {
        return failWithErrno();
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || (n > 0 && !writeAll(out.get(), buffer, n))) {
            return failWithErrno();
        }
        if (n == 0) {
            break;
        }
    }
    // An existing target keeps its mode through O_TRUNC; give it the source's, execute bit too.
    if (fchmod(out.get(), info.st_mode & 0777) != 0) {
        return failWithErrno();
    }
    return TRUE;
}
