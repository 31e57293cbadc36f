/*
 * Answers path questions from one attribute lookup and settles a refused directory creation by
 * asking whether the directory is there.
 */
#include "host/file_system.h"

#include "base/wide_string.h"

namespace quon {

namespace {

DWORD attributes(const string& path) {
    wide_string widePath(path);
    return GetFileAttributesW(widePath.data);
}

} // namespace

bool fileExists(const string& path) {
    return attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool isDirectory(const string& path) {
    DWORD a = attributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it is excluded
    // first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool createDirectory(const string& path) {
    bool created;
    {
        wide_string widePath(path);
        created = CreateDirectoryW(widePath.data, nullptr) != 0;
    }
    return created || isDirectory(path);
}

} // namespace quon
