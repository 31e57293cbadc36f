#include "platform/posix/handle.h"
#include "platform/posix/last_error.h"

#include <errno.h>
#include <unistd.h>

using quon::posix::fdFromHandle;
using quon::posix::handleFromFd;

namespace {

HANDLE standardHandles[3] = {handleFromFd(0), handleFromFd(1), handleFromFd(2)};

// STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE are -10, -11, -12.
int standardIndex(DWORD which) {
    DWORD index = static_cast<DWORD>(-10) - which;
    return index < 3 ? static_cast<int>(index) : -1;
}

} // namespace

HANDLE GetStdHandle(DWORD which) {
    int index = standardIndex(which);
    if (index < 0) {
        quon::posix::failWith(EINVAL);
        return INVALID_HANDLE_VALUE;
    }
    return standardHandles[index];
}

BOOL SetStdHandle(DWORD which, HANDLE handle) {
    int index = standardIndex(which);
    if (index < 0) {
        return quon::posix::failWith(EINVAL);
    }
    standardHandles[index] = handle;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written, void*) {
    if (written != nullptr) {
        *written = 0;
    }
    int fd = fdFromHandle(file);
    if (fd < 0) {
        return quon::posix::failWith(EBADF);
    }
    ssize_t n;
    do {
        n = write(fd, bytes, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return quon::posix::failWithErrno();
    }
    if (written != nullptr) {
        *written = static_cast<DWORD>(n);
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    int fd = fdFromHandle(handle);
    if (fd < 0) {
        return quon::posix::failWith(EBADF);
    }
    return close(fd) == 0 ? TRUE : quon::posix::failWithErrno();
}

BOOL SetConsoleOutputCP(UINT) {
    // A POSIX terminal takes the bytes as they are; UTF-8 is already what it shows.
    return TRUE;
}
