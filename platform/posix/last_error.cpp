/*
 * Both the Windows-style setter and the quon::posix helpers write one static variable, so the
 * latest caller's code replaces any earlier one.
 */
#include "platform/posix/last_error.h"

#include <errno.h>

namespace {
DWORD lastError = 0;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD code) {
    lastError = code;
}

namespace quon::posix {

BOOL failWithErrno() {
    lastError = static_cast<DWORD>(errno);
    return FALSE;
}

BOOL failWith(DWORD code) {
    lastError = code;
    return FALSE;
}

} // namespace quon::posix
