// The fixed values of the update, set when the program is built. The update host comes from the
// build setting QUON_UPDATE_HOST.
#pragma once

#include <stdint.h>

namespace quon {

const char* const updateHost = QUON_UPDATE_HOST;
const uint16_t updatePort = 80;
const char* const packageVersion = "6.36.2";

// In the current directory: the relaunch starts the updater in its own directory.
const char* const packageFile = "quon.tgz";
// In the program's own directory, in the format sha256sum writes.
const char* const packageReferenceFile = "quon-6.36.2.tgz.sha256";

const char* const productFile = "quon.exe";
const char* const updaterFile = "updater.exe";
const char* const productArguments = "--do-update";

} // namespace quon
