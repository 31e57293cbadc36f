#include "platform/crt.h"
#include "platform/posix/path.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

int posixFlags(int flags) {
    int result = (flags & 3) == _O_WRONLY ? O_WRONLY : (flags & 3) == 2 ? O_RDWR : O_RDONLY;
    if (flags & _O_APPEND) {
        result |= O_APPEND;
    }
    if (flags & _O_CREAT) {
        result |= O_CREAT;
    }
    if (flags & _O_TRUNC) {
        result |= O_TRUNC;
    }
    // _O_BINARY: POSIX has no text mode, so bytes always pass unchanged.
    // Descriptors are not inherited by programs this one starts.
    return result | O_CLOEXEC;
}

int openPosix(const char* path, int flags, int permission) {
    int fd;
    do {
        fd = open(path, posixFlags(flags), static_cast<mode_t>(permission & 07777));
    } while (fd < 0 && errno == EINTR);
    // Windows refuses to open a directory as a file; POSIX allows it for reading. (For writing
    // open itself refuses it, so the extractor's creations need no extra call.)
    struct stat info;
    if (fd >= 0 && (flags & 3) == _O_RDONLY && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

int permissionArgument(int flags, va_list arguments) {
    return (flags & _O_CREAT) ? va_arg(arguments, int) : 0;
}

// The narrow and the wide open differ only in the type of their path.
template <class Char>
int openWindowsPath(const Char* path, int flags, int permission) {
    char native[PATH_MAX];
    if (!quon::posix::posixPath(path, native, sizeof native)) {
        return -1;
    }
    return openPosix(native, flags, permission);
}

} // namespace

int _open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    int permission = permissionArgument(flags, arguments);
    va_end(arguments);
    return openWindowsPath(path, flags, permission);
}

int _wopen(const WCHAR* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    int permission = permissionArgument(flags, arguments);
    va_end(arguments);
    return openWindowsPath(path, flags, permission);
}

int _read(int fd, void* buffer, unsigned count) {
    ssize_t n;
    do {
        n = read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int _write(int fd, const void* bytes, unsigned count) {
    ssize_t n;
    do {
        n = write(fd, bytes, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

long _lseek(int fd, long offset, int origin) {
    off_t r = lseek(fd, offset, origin);
    // Positions are 32-bit in the program, as on Windows.
    if (r > LONG_MAX || r > 0x7FFFFFFF) {
        errno = EOVERFLOW;
        return -1;
    }
    return static_cast<long>(r);
}

int _close(int fd) {
    return close(fd);
}

int _wchmod(const WCHAR* path, int mode) {
    char native[PATH_MAX];
    if (!quon::posix::posixPath(path, native, sizeof native)) {
        return -1;
    }
    mode_t mask = umask(0);
    umask(mask);
    return chmod(native, static_cast<mode_t>(mode & 0777) & ~mask);
}

size_t _msize(void* block) {
    return malloc_usable_size(block);
}

int _getch() {
    if (!isatty(STDIN_FILENO)) {
        return -1;
    }
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return -1;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char key;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &key, 1);
    } while (n < 0 && errno == EINTR);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return n == 1 ? key : -1;
}
