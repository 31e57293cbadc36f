// The program's own file: its path and its directory.
#pragma once

#include "base/string.h"

namespace quon {

// The full path of the program's own file, in UTF-8. False when the system cannot tell it; a
// path that does not fit 1024 units is read again with larger buffers.
bool readOwnPath(string& path);

// The directory of the program's own file, ending in a backslash: ".\" when the path cannot be
// read, the whole path plus a backslash when it holds none, and empty when it could not be
// converted to UTF-8.
string exeDirectory();

} // namespace quon
