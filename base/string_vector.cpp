/*
 * Builds strings in place in the raw bytes that vector_base manages, so their construction and
 * destruction are explicit here; split fills such a list by cutting text at the separators.
 */
#include "base/string_vector.h"

#include <new>

namespace quon {

vector<string>::~vector() {
    size_t count = size();
    for (size_t i = 0; i < count; ++i) {
        elements()[i].~string();
    }
    erase_raw(start, end);
}

void vector<string>::push_back(const string& s) {
    size_t count = size();
    if (count == capacity()) {
        reserve_raw((count == 0 ? 1 : 2 * count) * sizeof(string));
    }
    new (end) string(s);
    end += sizeof(string);
}

vector<string> split(const string& text, char separator) {
    vector<string> pieces;
    size_t b = 0;
    size_t c = text.find(separator, 0);
    while (c != string::npos) {
        pieces.push_back(text.substr(b, c - b));
        b = c + 1;
        if (b == text.length()) {
            break;
        }
        c = text.find(separator, b);
    }
    // With ',' as separator, "a,b" ends by appending "b"; "a," leaves the loop with b = 2, so the
    // last piece is empty.
    pieces.push_back(text.substr(b, string::npos));
    return pieces;
}

} // namespace quon
