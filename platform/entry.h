// The program's entry point, WinMain, on both builds. On Windows the C runtime of a console
// program calls it; elsewhere platform/posix/main.cpp does, with no instance and an empty command
// line.
#pragma once

#include "platform/win32.h"

#ifndef _WIN32
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
#endif
