// FormatMessageW over the C library's error texts. Codes 11001 to 11004 are the name-lookup
// failures (the Windows Sockets numbers, which gethostbyname reports here, since h_errno values
// overlap errno values).

#include "platform/posix/last_error.h"

#include <errno.h>
#include <string.h>

namespace {

const char* lookupErrorText(DWORD code) {
    switch (code) {
    case 11001:
        return "Unknown host";
    case 11002:
        return "Host name lookup failure";
    case 11003:
        return "Unknown server error";
    case 11004:
        return "No address associated with name";
    default:
        return nullptr;
    }
}

} // namespace

DWORD FormatMessageW(DWORD, const void*, DWORD code, DWORD, LPWSTR buffer, DWORD capacity, void*) {
    const char* text = lookupErrorText(code);
    if (text == nullptr && code <= 0x7FFFFFFF) {
        text = strerrordesc_np(static_cast<int>(code)); // null for a code without a text
    }
    if (text == nullptr || buffer == nullptr || capacity == 0) {
        quon::posix::failWith(EINVAL);
        return 0;
    }
    int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, static_cast<int>(capacity));
    if (units == 0) {
        // The conversion stops where the buffer is full, without a terminator; callers read the
        // buffer whatever the result, so leave the empty text.
        buffer[0] = 0;
        return 0;
    }
    return static_cast<DWORD>(units - 1);
}
