// SHA-256 through the operating system's hashing (CNG; libcrypto elsewhere). The owner of the
// algorithm and hash handles, which it releases when destroyed.
#pragma once

#include "platform/bcrypt.h"

#include <stddef.h>

namespace quon {

class sha256 {
public:
    static const size_t digestSize = 32;

    sha256();
    ~sha256();
    sha256(const sha256&) = delete;
    sha256& operator=(const sha256&) = delete;

    // False once any step has failed; the digest is then not to be trusted.
    bool good() const { return ok; }
    void update(const void* bytes, size_t count);
    // The digest of everything given; the hash cannot be updated afterwards.
    bool finish(unsigned char digest[digestSize]);

private:
    BCRYPT_ALG_HANDLE algorithm;
    BCRYPT_HASH_HANDLE hash;
    bool ok;
};

// The SHA-256 of a whole file, read in large pieces. False when it cannot be opened or read.
bool sha256File(const char* path, unsigned char digest[sha256::digestSize]);

} // namespace quon
