/*
 * Translates paths by copying them character by character, swapping the separators and dropping or
 * adding the drive. Room for the whole result, terminator included, is checked before the copy,
 * and failure is reported through errno and false. The wide overload goes through UTF-8 and leaves
 * the rest to the narrow one.
 */
#include "platform/posix/path.h"

#include <errno.h>
#include <string.h>

namespace quon::posix {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool posixPath(const char* windowsPath, char* out, size_t capacity) {
    const char* rest = windowsPath;
    size_t used = 0;
    if (isLetter(rest[0]) && rest[1] == ':') {
        if (rest[0] != 'z' && rest[0] != 'Z') {
            errno = ENOENT;
            return false;
        }
        // Only the two drive characters go: Z:\a keeps its backslash, which the loop below turns
        // into /a.
        rest += 2;
        // "Z:name" is relative to the drive's current directory, which is always the root here.
        if (*rest != '\\' && *rest != '/') {
            if (capacity < 2) {
                errno = ENAMETOOLONG;
                return false;
            }
            out[used++] = '/';
        }
    }
    size_t length = strlen(rest);
    if (used + length + 1 > capacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        out[used++] = rest[i] == '\\' ? '/' : rest[i];
    }
    out[used] = 0;
    return true;
}

bool posixPath(const WCHAR* windowsPath, char* out, size_t capacity) {
    char utf8[4096];
    // Length -1 converts the terminator as well, so utf8 is a complete string for the other
    // overload.
    if (WideCharToMultiByte(CP_UTF8, 0, windowsPath, -1, utf8, sizeof utf8, nullptr, nullptr) ==
        0) {
        errno = ENAMETOOLONG;
        return false;
    }
    return posixPath(utf8, out, capacity);
}

bool windowsPath(const char* posixPath, char* out, size_t capacity) {
    size_t length = strlen(posixPath);
    bool absolute = posixPath[0] == '/';
    // An absolute path gains the drive's two characters: /a has length 2 and needs 5 bytes for
    // Z:\a and its terminator.
    size_t needed = length + (absolute ? 2 : 0) + 1;
    if (needed > capacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    size_t used = 0;
    if (absolute) {
        out[used++] = 'Z';
        out[used++] = ':';
    }
    for (size_t i = 0; i < length; ++i) {
        out[used++] = posixPath[i] == '/' ? '\\' : posixPath[i];
    }
    out[used] = 0;
    return true;
}

} // namespace quon::posix
