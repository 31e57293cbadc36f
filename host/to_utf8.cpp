/*
 * Converts in two passes: the first measures the UTF-8 bytes, the second writes them into a string
 * of that size.
 */
#include "host/to_utf8.h"

#include "stream/console.h"

namespace quon {

string toUtf8(const WCHAR* text) {
    if (text == nullptr || text[0] == 0) {
        return string();
    }
    // Leaves out the terminator, so the byte count does too: a lone U+00E9 is 1 unit and 2 bytes.
    int units = 0;
    while (text[units] != 0) {
        ++units;
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes == 0) {
        con_out << "WideCharToMultiByte1: " << static_cast<unsigned>(GetLastError()) << endl;
        return string();
    }
    string result(static_cast<size_t>(bytes), 0);
    if (WideCharToMultiByte(CP_UTF8, 0, text, units, result.data(), bytes, nullptr, nullptr) == 0) {
        con_out << "WideCharToMultiByte2: " << static_cast<unsigned>(GetLastError()) << endl;
        return string();
    }
    return result;
}

} // namespace quon
