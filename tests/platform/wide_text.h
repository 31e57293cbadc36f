// UTF-16 text in the platform's wide character type, for handing paths and texts to the W calls.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace quon::test {

using wide_text = std::basic_string<WCHAR>;

// Explicit lengths keep 0 bytes and leave the terminator to std::basic_string.
inline wide_text widen(const std::string& utf8) {
    if (utf8.empty()) {
        return wide_text();
    }
    int length = static_cast<int>(utf8.size());
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    wide_text wide(static_cast<size_t>(units), 0);
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, &wide[0], units);
    return wide;
}

inline std::string narrow(const wide_text& wide) {
    if (wide.empty()) {
        return std::string();
    }
    int length = static_cast<int>(wide.size());
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), 0);
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

inline wide_text wideOf(const std::vector<unsigned>& units) {
    return wide_text(units.begin(), units.end());
}

inline std::vector<unsigned> unitsOf(const WCHAR* wide, size_t n) {
    return std::vector<unsigned>(wide, wide + n);
}

} // namespace quon::test
