// toUtf8: the UTF-8 form of a 0-terminated UTF-16 text from a system call.
#pragma once

#include "base/string.h"
#include "platform/win32.h"

namespace quon {

// Null or empty gives the empty string. A failed conversion writes one line naming the failing
// step and its error number, and gives the empty string.
string toUtf8(const WCHAR* text);

} // namespace quon
