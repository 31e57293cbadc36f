/*
 * Wraps a CNG hash as an object that is opened in the constructor, fed by update and closed by
 * finish. Failures are not thrown or reported at once: they clear ok, after which the later steps
 * do nothing and finish gives false. sha256File therefore checks only the final result.
 */
#include "app/sha256.h"

#include "stream/fstream.h"
#include "stream/streambuf.h"

namespace quon {

sha256::sha256() : algorithm(nullptr), hash(nullptr), ok(false) {
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        // Null marks a handle the destructor must not release.
        algorithm = nullptr;
        return;
    }
    // Passing no object buffer makes CNG allocate one itself; passing no secret makes this a plain
    // hash, not an HMAC.
    ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    if (!ok) {
        hash = nullptr;
    }
}

sha256::~sha256() {
    // The hash goes before the provider it was created from.
    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    if (algorithm != nullptr) {
        BCryptCloseAlgorithmProvider(algorithm, 0);
    }
}

void sha256::update(const void* bytes, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (ok && count > 0) {
        // CNG takes a 32-bit count, so larger input is fed in pieces of at most 1 GiB.
        ULONG piece = count > 0x40000000 ? 0x40000000 : static_cast<ULONG>(count);
        ok = BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(p), piece, 0));
        p += piece;
        count -= piece;
    }
}

bool sha256::finish(unsigned char digest[digestSize]) {
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, digestSize, 0));
    return ok;
}

bool sha256File(const char* path, unsigned char digest[sha256::digestSize]) {
    ifstream file(path, ios::binary);
    if (file.fail()) {
        return false;
    }
    sha256 hash;
    // Reads this large go from the descriptor straight into the buffer.
    static char buffer[1 << 16];
    for (;;) {
        int n = file.rdbuf()->xsgetn(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        hash.update(buffer, static_cast<size_t>(n));
    }
    // An empty file is valid input and gives the digest of zero bytes.
    return hash.finish(digest);
}

} // namespace quon
