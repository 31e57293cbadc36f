// The C-runtime calls of Windows that have no POSIX spelling: descriptor I/O with the Windows flag
// values, the heap block size and the console key read.
//
// On Windows these are the system's own headers. Elsewhere they are implemented in platform/posix/.
#pragma once

#include "platform/win32.h"

#ifdef _WIN32

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <malloc.h>

#else

#include <stddef.h>

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_BINARY 0x8000

// The permission argument takes the POSIX mode bits (0666 gives a writable file, within the umask).
int _open(const char* path, int flags, ...);
int _wopen(const WCHAR* path, int flags, ...);
int _read(int fd, void* buffer, unsigned count);
int _write(int fd, const void* bytes, unsigned count);
long _lseek(int fd, long offset, int origin);
int _close(int fd);

// Sets the permission bits, within the umask as a file creation would; on Windows only the write
// bit counts (read-only or not).
int _wchmod(const WCHAR* path, int mode);

// The usable size of a block from malloc.
size_t _msize(void* block);

// One key, unbuffered and unechoed, from a terminal; -1 at once when standard input is not a
// terminal or has ended.
int _getch();

#endif
