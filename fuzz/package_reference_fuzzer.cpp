// Arbitrary bytes as the package reference file: the parser accepts exactly 64 hex digits
// followed by white space, and the digest it gives is those digits.

#include "app/package_reference.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    unsigned char digest[quon::sha256::digestSize];
    if (!quon::parsePackageReference(text, size, digest)) {
        return 0;
    }
    quon::string shown = quon::digestText(digest);
    for (size_t i = 0; i < 64; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != shown[i]) {
            std::fprintf(stderr, "digest differs from the reference's digits at %zu\n", i);
            std::abort();
        }
    }
    if (!std::isspace(static_cast<unsigned char>(text[64]))) {
        std::fprintf(stderr, "accepted without white space after the digits\n");
        std::abort();
    }
    return 0;
}
