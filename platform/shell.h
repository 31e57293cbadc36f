// ShellExecuteW, the one shell call the program makes: it starts another program.
//
// On Windows this is the system's <shellapi.h>. Elsewhere platform/posix/shell.cpp starts the file
// directly, with the parameters split at white space and the given working directory; the result
// is above 32 on success, and otherwise GetLastError holds the reason.
#pragma once

#include "platform/win32.h"

#ifdef _WIN32

#include <shellapi.h>

#else

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, int show);

#endif
