// The package reference: the SHA-256 digest that the downloaded package must have before anything
// of it is unpacked, kept beside the program in the format sha256sum writes.
#pragma once

#include "app/sha256.h"
#include "base/string.h"

#include <stddef.h>

namespace quon {

// 64 hexadecimal digits in either case, then white space (and a file name, which is ignored).
// False for anything else.
bool parsePackageReference(const char* text, size_t length,
                           unsigned char digest[sha256::digestSize]);

// The digest as 64 lowercase hexadecimal digits.
string digestText(const unsigned char digest[sha256::digestSize]);

enum class verification { matches, reference_missing, reference_malformed, package_unreadable,
                          mismatch };

// Checks the package file against the reference file. On a mismatch, expected and actual hold
// the two digests as text.
verification verifyPackage(const string& packagePath, const string& referencePath,
                           string& expected, string& actual);

} // namespace quon
