// POSIX side: Windows paths to POSIX paths and back.
//
// Drive Z: is the root, as under Wine; backslash and slash both separate; a path without a drive
// stays relative. Other drives do not exist.
#pragma once

#include "platform/win32.h"

#include <stddef.h>

namespace quon::posix {

// The POSIX form of a UTF-8 Windows path, in out (capacity bytes). False with errno set when the
// path names another drive or does not fit.
bool posixPath(const char* windowsPath, char* out, size_t capacity);

// The same for a 0-terminated UTF-16 path.
bool posixPath(const WCHAR* windowsPath, char* out, size_t capacity);

// The Windows form ("Z:\..." for an absolute path) of a POSIX path, in UTF-8.
bool windowsPath(const char* posixPath, char* out, size_t capacity);

} // namespace quon::posix
