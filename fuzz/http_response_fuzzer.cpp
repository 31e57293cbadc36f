// Arbitrary response bytes, split at arbitrary points across receives, through the header and
// body steps. Checks what must hold whatever the server sends.

#include "app/http_response.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Aborts itself rather than through assert, so a violation also stops a build with NDEBUG, and
// libFuzzer reports the input that caused it.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    quon::http_response response;
    quon::http_response::state state = quon::http_response::state::incomplete;
    size_t fed = 0;
    // Leaves at the first state other than incomplete, so receive is never called again once a
    // response is complete or bad.
    while (input.remaining_bytes() > 0 && state == quon::http_response::state::incomplete) {
        size_t piece = input.ConsumeIntegralInRange<size_t>(1, 8192);
        std::string bytes = input.ConsumeBytesAsString(piece);
        // Drawing the piece size consumes input too, so it can use up the last bytes and leave
        // nothing to feed.
        if (bytes.empty()) {
            break;
        }
        state = response.receive(bytes.data(), bytes.size());
        fed += bytes.size();
        uint32_t length = response.contentLength();
        check(response.body().length() <= fed, "no more body than bytes received");
        // A zero length gives no bound to compare with, so both limits wait for a nonzero one.
        if (length != 0) {
            check(response.body().length() <= length, "the body never exceeds the content length");
            check(response.percentage() <= 100, "the progress never exceeds 100%");
        }
        if (state == quon::http_response::state::complete) {
            check(length != 0 && response.body().length() == length,
                  "complete means exactly the announced length");
        }
        const quon::string& header = response.headerBlock();
        for (size_t i = 0; i < header.length(); ++i) {
            check(header[i] < 'A' || header[i] > 'Z', "the header block is lower-cased");
        }
        if (state == quon::http_response::state::bad_response) {
            // With the first NUL at 10, a match at 30 passes and one at 5 aborts; without a NUL,
            // any match aborts.
            size_t nul = header.find('\0', 0);
            size_t found = header.find("content-length:", 0);
            check(found == quon::string::npos || (nul != quon::string::npos && found > nul),
                  "a bad response has no content-length before its first NUL");
        }
    }
    return 0;
}
