// wide_string: the UTF-16 form of a string, made just before a wide-character system call and
// destroyed right after it.
#pragma once

#include "base/string.h"
#include "platform/win32.h"

#include <stdint.h>

namespace quon {

class wide_string {
public:
    // A text that cannot be converted gives the empty wide text.
    explicit wide_string(const string& text);
    ~wide_string();
    wide_string(const wide_string&) = delete;
    wide_string& operator=(const wide_string&) = delete;

    // The 0-terminated UTF-16 units, and their count before the terminator.
    WCHAR* data;
    int32_t length;
};

} // namespace quon
