// Holds a file open for a while without FILE_SHARE_DELETE: meanwhile every DeleteFileW on it fails
// with a sharing violation, as it does while a program still runs from the file.
//
// Usage: quon-file-holder FILE MILLISECONDS READY_FILE
// READY_FILE is created once FILE is open, so that the caller knows when the hold began. Exit
// code 0 once the file was let go, 1 when it could not be held.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4) {
        std::fprintf(stderr, "usage: quon-file-holder FILE MILLISECONDS READY_FILE\n");
        return 1;
    }
    wchar_t* end = nullptr;
    const unsigned long milliseconds = std::wcstoul(argv[2], &end, 10);
    if (end == argv[2] || *end != 0) {
        std::fprintf(stderr, "quon-file-holder: not a number of milliseconds: %ls\n", argv[2]);
        return 1;
    }
    // Reading and writing may be shared; deletion may not.
    HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "quon-file-holder: cannot open %ls: error %lu\n", argv[1],
                     GetLastError());
        return 1;
    }
    HANDLE ready =
        CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "quon-file-holder: cannot create %ls: error %lu\n", argv[3],
                     GetLastError());
        CloseHandle(held);
        return 1;
    }
    CloseHandle(ready);
    Sleep(milliseconds);
    CloseHandle(held);
    return 0;
}
