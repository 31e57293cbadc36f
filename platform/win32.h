// The Windows kernel interface the program is written against.
//
// On Windows this is the system's own <windows.h>. Elsewhere it declares the subset the program
// calls, implemented over POSIX in platform/posix/: paths are shown the Windows way (drive Z: is the
// root, backslash separators), wide text is UTF-16, and GetLastError reports errno values.
#pragma once

#ifdef _WIN32

#include <windows.h>

// A UTF-16 literal of the platform's wide character type.
#define QUON_WIDE(text) L##text

#else

#include <stddef.h>
#include <stdint.h>

typedef uint32_t DWORD;
typedef int BOOL;
typedef unsigned int UINT;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;

#define QUON_WIDE(text) u##text

#define WINAPI
#define TRUE 1
#define FALSE 0

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

#define CP_UTF8 65001u

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x1000u

#define SW_SHOWNORMAL 1

// Console and standard handles. A handle wraps a file descriptor.
HANDLE GetStdHandle(DWORD which);
BOOL SetStdHandle(DWORD which, HANDLE handle);
BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written, void* overlapped);
BOOL CloseHandle(HANDLE handle);
BOOL SetConsoleOutputCP(UINT codePage);

// The error code of the last failed call: an errno value.
DWORD GetLastError();
void SetLastError(DWORD code);

// UTF-8 <-> UTF-16 with CP_UTF8 and flags 0, as Windows does it: malformed input becomes U+FFFD.
// A length of -1 includes the terminating NUL. With no output buffer the result is the count needed.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* wide,
                        int wideCapacity);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int length, char* text,
                        int capacity, const char* defaultChar, BOOL* usedDefault);

// The system's text for an error code (strerror), 0-terminated in the buffer; 0 when it has none.
DWORD FormatMessageW(DWORD flags, const void* source, DWORD code, DWORD language, LPWSTR buffer,
                     DWORD capacity, void* arguments);

// Files and directories, by Windows path.
DWORD GetFileAttributesW(LPCWSTR path);
BOOL CreateDirectoryW(LPCWSTR path, void* security);
BOOL DeleteFileW(LPCWSTR path);
BOOL CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists);

// The program's own path, in Windows form.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity);

void Sleep(DWORD milliseconds);

#endif
