/*
 * Answers two Windows calls from Linux facilities: the program's path comes from the
 * /proc/self/exe link, passes through windowsPath and is widened to UTF-16; the pause uses
 * nanosleep.
 */
#include "platform/posix/last_error.h"
#include "platform/posix/path.h"

#include <errno.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD capacity) {
    char own[PATH_MAX];
    // readlink writes no terminator, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", own, sizeof own - 1);
    if (n < 0) {
        quon::posix::failWithErrno();
        return 0;
    }
    own[n] = 0;
    char windows[PATH_MAX + 3];
    if (!quon::posix::windowsPath(own, windows, sizeof windows)) {
        quon::posix::failWithErrno();
        return 0;
    }
    WCHAR wide[PATH_MAX + 3];
    int units = MultiByteToWideChar(CP_UTF8, 0, windows, -1, wide, PATH_MAX + 3);
    if (units == 0 || capacity == 0) {
        return 0;
    }
    DWORD length = static_cast<DWORD>(units - 1);
    // As Windows does: a path that does not fit is cut, terminated, and reported with the
    // capacity as its length.
    DWORD copied = length < capacity ? length : capacity - 1;
    for (DWORD i = 0; i < copied; ++i) {
        buffer[i] = wide[i];
    }
    buffer[copied] = 0;
    // Equality counts as cut too, since the terminator needs a place: length 4 with capacity 4
    // copies 3 units and returns 4.
    if (length >= capacity) {
        quon::posix::failWith(ERANGE);
        return capacity;
    }
    return length;
}

void Sleep(DWORD milliseconds) {
    timespec pause{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the time left in pause, so a signal does not shorten the sleep.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}
