// The two roles of the program, chosen by the name of its own file.
#pragma once

#include "base/string.h"

#include <stdint.h>

namespace quon {

// Run as quon.exe: the path ends in "\quon.exe", letter case included.
bool isRelaunchRole(const string& ownPath);

// Copies the program to updater.exe beside it and starts that copy in its own directory; every
// failure is reported and the role goes on.
void relaunchRole(const string& ownPath);

// Waits until the old quon.exe beside the program is deleted, retrying every 10 ms, then
// downloads and installs the package from host and port.
void updaterRole(const char* host, uint16_t port);

} // namespace quon
