// formatString: printf-style formatting into a new string, bounded like snprintf at 1023 bytes.
#pragma once

#include "base/string.h"

namespace quon {

string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace quon
