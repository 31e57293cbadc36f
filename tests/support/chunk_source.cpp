/*
 * Serves the text in pieces: each time the get area runs out, underflow copies in the next one.
 */
#include "tests/support/chunk_source.h"

#include <algorithm>

namespace quon::test {

chunk_source::chunk_source(std::string text, size_t chunk)
    : text(std::move(text)), chunk(chunk), area(chunk) {}

int chunk_source::underflow() {
    if (gptr < egptr) {
        // Unsigned, so that byte 0xFF gives 255 and not the -1 that marks the end.
        return static_cast<unsigned char>(*gptr);
    }
    size_t n = std::min(chunk, text.size() - served);
    if (n == 0) {
        return -1;
    }
    text.copy(area.data(), n, served);
    served += n;
    setg(area.data(), area.data(), area.data() + n);
    return static_cast<unsigned char>(*gptr);
}

int chunk_source::pbackfail(int c) {
    pbackfailed.push_back(c);
    return -1;
}

} // namespace quon::test
