/*
 * Formats through a stack buffer and returns a copy.
 */
#include "host/format_string.h"

#include <stdarg.h>
#include <stdio.h>

namespace quon {

string formatString(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    int n = vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // A negative result leaves the contents unreliable, so they become empty.
    if (n < 0) {
        buffer[0] = 0;
    }
    return string(buffer);
}

} // namespace quon
