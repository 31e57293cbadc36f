// POSIX side: the last-error slot behind GetLastError, holding errno values.
#pragma once

#include "platform/win32.h"

namespace quon::posix {

// Records errno as the last error; returns FALSE so that failing calls can end with it.
BOOL failWithErrno();

// Records code as the last error; returns FALSE.
BOOL failWith(DWORD code);

} // namespace quon::posix
