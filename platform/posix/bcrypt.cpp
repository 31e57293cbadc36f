// SHA-256 through OpenSSL's EVP interface, behind the CNG calls the program makes.

#include "platform/bcrypt.h"

#include <openssl/evp.h>
#include <string.h>

namespace {

const NTSTATUS success = 0;
const NTSTATUS notSupported = static_cast<NTSTATUS>(0xC00000BB);
const NTSTATUS invalidParameter = static_cast<NTSTATUS>(0xC000000D);
const NTSTATUS noMemory = static_cast<NTSTATUS>(0xC0000017);

// The one algorithm there is; its handle is this object's address.
int sha256Provider;

// Exact and case-sensitive. A shorter id ends the loop at its own terminator: "SHA2" differs at
// index 4, 0 against '5', so nothing past its end is read.
bool isSha256(LPCWSTR id) {
    static const WCHAR name[] = QUON_WIDE("SHA256");
    for (int i = 0;; ++i) {
        if (id[i] != name[i]) {
            return false;
        }
        if (id[i] == 0) {
            return true;
        }
    }
}

} // namespace

NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, LPCWSTR id, LPCWSTR, ULONG) {
    if (algorithm == nullptr || id == nullptr) {
        return invalidParameter;
    }
    if (!isSha256(id)) {
        return notSupported;
    }
    *algorithm = &sha256Provider;
    return success;
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, ULONG) {
    // Opening allocated nothing, so there is nothing to release; the handle is only checked.
    return algorithm == &sha256Provider ? success : invalidParameter;
}

// The caller's object buffer is ignored, since OpenSSL allocates the context. A secret with a
// nonzero length is refused because this is plain hashing, not HMAC.
NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE* hash, PUCHAR, ULONG,
                          PUCHAR secret, ULONG secretLength, ULONG) {
    if (algorithm != &sha256Provider || hash == nullptr || (secret != nullptr && secretLength)) {
        return invalidParameter;
    }
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        return noMemory;
    }
    // The caller has no handle yet, so a failure here must free the context itself.
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return notSupported;
    }
    *hash = context;
    return success;
}

// Pieces join into one message: "ab" and then "c" hash like "abc".
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hash, PUCHAR input, ULONG length, ULONG) {
    if (hash == nullptr) {
        return invalidParameter;
    }
    return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(hash), input, length) == 1
               ? success
               : invalidParameter;
}

// EVP_DigestFinal_ex takes no buffer size and writes the full 32 bytes, so the length is checked
// beforehand. The context accepts no more data afterwards.
NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hash, PUCHAR output, ULONG length, ULONG) {
    if (hash == nullptr || output == nullptr || length != 32) {
        return invalidParameter;
    }
    unsigned int produced = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(hash), output, &produced) != 1) {
        return invalidParameter;
    }
    return success;
}

NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hash) {
    // EVP_MD_CTX_free ignores null, so destroying a null handle also succeeds.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(hash));
    return success;
}
