#include "host/error_text.h"

#include "host/format_string.h"
#include "host/to_utf8.h"
#include "platform/winsock.h"

namespace quon {

string systemErrorText(uint32_t code) {
    WCHAR text[1024];
    text[0] = 0; // still empty when the system has no text for the code
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, 1024, nullptr);
    return formatString("%u:%s", static_cast<unsigned>(code), toUtf8(text).c_str());
}

string socketErrorText() {
    return systemErrorText(static_cast<uint32_t>(WSAGetLastError()));
}

} // namespace quon
