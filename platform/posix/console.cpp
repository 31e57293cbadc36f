#include "platform/posix/handle.h"
#include "platform/posix/last_error.h"

#include <errno.h>
#include <unistd.h>

using quon::posix::fdFromHandle;

namespace {

// Handle values (fd + 1), constant-initialised: the console streams look them up during static
// initialisation, before any dynamic initialiser of this file may have run.
intptr_t standardHandles[3] = {1, 2, 3};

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
    return reinterpret_cast<HANDLE>(standardHandles[index]);
}

BOOL SetStdHandle(DWORD which, HANDLE handle) {
    int index = standardIndex(which);
    if (index < 0) {
        return quon::posix::failWith(EINVAL);
    }
    standardHandles[index] = reinterpret_cast<intptr_t>(handle);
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
