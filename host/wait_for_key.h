// waitForKey: the pause after every fatal error of the download or the install.
#pragma once

namespace quon {

// Ends any open line, asks for a key and waits for one; returns its code (callers ignore it).
int waitForKey();

} // namespace quon
