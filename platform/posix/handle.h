// POSIX side: a Windows HANDLE wraps a file descriptor as fd + 1, so that the null handle and
// INVALID_HANDLE_VALUE never name a descriptor.
#pragma once

#include "platform/win32.h"

#include <stdint.h>

namespace quon::posix {

inline HANDLE handleFromFd(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}

// -1 for the null handle, INVALID_HANDLE_VALUE and anything else that names no descriptor.
inline int fdFromHandle(HANDLE handle) {
    intptr_t value = reinterpret_cast<intptr_t>(handle);
    return value >= 1 && value <= INT32_MAX ? static_cast<int>(value - 1) : -1;
}

} // namespace quon::posix
