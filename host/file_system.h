// Tests for files and directories, and directory creation, by UTF-8 path.
#pragma once

#include "base/string.h"

namespace quon {

// True for anything that exists, directories included.
bool fileExists(const string& path);
bool isDirectory(const string& path);
// Creates one level. True when created, and when the path already is a directory; false when
// creation failed, an existing file included.
bool createDirectory(const string& path);

} // namespace quon
