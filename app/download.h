// The package download: one HTTP/1.1 GET over a plain TCP connection, the whole body held in
// memory and saved as quon.tgz in the current directory once exactly the announced length is held.
#pragma once

#include <stdint.h>

namespace quon {

// Resolves host, connects to port, sends the request, follows the body with the progress line
// and saves it. Every failure writes one line, waits for a key, and gives false; nothing is
// retried and no file is written before the body is complete.
bool fetchPackage(const char* host, uint16_t port);

// fetchPackage, then the install when the package was saved.
void downloadPackage(const char* host, uint16_t port);

} // namespace quon
