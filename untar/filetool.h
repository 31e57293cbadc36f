// filetool: creation of the missing directories of a path.
#pragma once

#include "base/string.h"

namespace quon::filetool {

// Creates, from the root down, each directory of directory (which ends in a backslash) that does
// not exist. A piece that exists but is no directory, or cannot be created, ends the operation
// after one line; the caller goes on regardless, and its own open then fails.
void createDirectoryParents(const string& directory);

} // namespace quon::filetool
