/*
 * Turns a stream of arbitrarily cut pieces into a header block and a body. One field, length,
 * steers it: while it is 0, receive collects bytes and headerStep looks for the end of the header
 * block; once it is set, bytes go straight to the body up to that limit. Both phases share the
 * received buffer, which headerStep strips of the header when it is found.
 */
#include "app/http_response.h"

#include <string.h>

namespace quon {

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// The search is case-sensitive, so the text must be lower-cased first, as headerStep does. True
// says only that the name was found; length is written only for a number that fits, so the caller
// presets it.
bool findContentLength(const char* header, uint32_t& length) {
    static const char name[] = "content-length:";
    const char* found = strstr(header, name);
    if (found == nullptr) {
        return false;
    }
    // sizeof counts the terminating zero, so one less lands just after the colon.
    const char* p = found + sizeof name - 1;
    while (isWhiteSpace(*p)) {
        ++p;
    }
    if (*p == '+') {
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return true; // the header is there, its number is not: the length stays unknown
    }
    // 64 bits hold the step past the limit: 4294967296 is seen as too large instead of wrapping to
    // 0.
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFu) {
            return true; // too large for the program: unknown, as for no number at all
        }
    }
    length = static_cast<uint32_t>(value);
    return true;
}

void http_response::append(const char* bytes, size_t count) {
    size_t needed = received.length() + count;
    size_t capacity = received.capacity();
    if (needed > capacity) {
        // With room for 8199 bytes, 16384 needed and 20000 announced, 16398 is asked for; with
        // 16390 announced, the request is cut to 16390.
        size_t grown = capacity * 2 > needed ? capacity * 2 : needed;
        if (length != 0 && grown > length) {
            grown = length; // needed never exceeds it once the length is known
        }
        received.reserve(grown);
    }
    received.append(bytes, count);
}

http_response::state http_response::receive(const char* bytes, size_t count) {
    if (length == 0) {
        append(bytes, count);
        return headerStep();
    }
    // Cannot wrap, since received is kept at or below length in this phase.
    size_t missing = length - received.length();
    append(bytes, count < missing ? count : missing);
    return received.length() == length ? state::complete : state::incomplete;
}

http_response::state http_response::headerStep() {
    // Searching all held bytes finds a separator that was split between two receives.
    size_t end = received.find("\r\n\r\n", 0);
    if (end == string::npos) {
        return state::incomplete;
    }
    header = received.substr(0, end);
    for (size_t i = 0; i < header.length(); ++i) {
        if (header[i] >= 'A' && header[i] <= 'Z') {
            header[i] = static_cast<char>(header[i] - 'A' + 'a');
        }
    }
    string body = received.substr(end + 4, string::npos);
    received.swap(body);
    uint32_t announced = 0;
    if (!findContentLength(header.c_str(), announced)) {
        return state::bad_response;
    }
    length = announced;
    if (length == 0) {
        return state::incomplete;
    }
    if (received.length() > length) {
        received.resize(length, 0); // more than announced: the rest is not the package
    }
    return received.length() == length ? state::complete : state::incomplete;
}

uint32_t http_response::percentage() const {
    if (length == 0) {
        return 0;
    }
    // The product needs 64 bits: 50000000 bytes times 100 exceeds 32. Division rounds down, so 100
    // appears only for a full body.
    return static_cast<uint32_t>(static_cast<uint64_t>(received.length()) * 100 / length);
}

} // namespace quon
