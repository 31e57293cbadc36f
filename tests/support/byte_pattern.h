// Test data in which a lost, doubled or moved byte shows: n bytes stepping by 7 through every
// value, NUL, line feed and carriage return included, no two neighbours equal.
#pragma once

#include <cstddef>
#include <string>

namespace quon::test {

inline std::string bytePattern(size_t n) {
    std::string text(n, 0);
    for (size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char>(i * 7);
    }
    return text;
}

} // namespace quon::test
