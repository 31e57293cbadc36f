// The operating system's cryptographic hashing: CNG on Windows (<bcrypt.h>); elsewhere the same
// calls over OpenSSL's libcrypto, in platform/posix/bcrypt.cpp, for SHA-256 only.
#pragma once

#include "platform/win32.h"

#ifdef _WIN32

#include <bcrypt.h>

#else

#include <stdint.h>

// Signed, because failure codes have the top bit set: 0xC000000D turns negative and fails
// BCRYPT_SUCCESS, while 0 passes.
typedef int32_t NTSTATUS;
typedef uint32_t ULONG;
typedef unsigned char UCHAR;
typedef UCHAR* PUCHAR;
typedef void* BCRYPT_ALG_HANDLE;
// Belongs to the caller from BCryptCreateHash on, and must reach BCryptDestroyHash even when
// hashing fails.
typedef void* BCRYPT_HASH_HANDLE;

#define BCRYPT_SHA256_ALGORITHM QUON_WIDE("SHA256")
#define BCRYPT_SUCCESS(status) ((status) >= 0)

// The order is open, create, BCryptHashData for each piece, one finish, then destroy and close.
NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* algorithm, LPCWSTR id,
                                     LPCWSTR implementation, ULONG flags);
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE algorithm, ULONG flags);
NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE* hash, PUCHAR object,
                          ULONG objectLength, PUCHAR secret, ULONG secretLength, ULONG flags);
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hash, PUCHAR input, ULONG length, ULONG flags);
NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hash, PUCHAR output, ULONG length, ULONG flags);
NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hash);

#endif
