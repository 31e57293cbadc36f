/*
 * Decides whether a package file is the expected one by comparing two SHA-256 digests.
 * verifyPackage reads the reference text, parses it to raw bytes, hashes the package and turns
 * both digests back into text for the comparison and for the caller's message. It stops at the
 * first obstacle, and each has its own result.
 */
#include "app/package_reference.h"

#include "stream/fstream.h"
#include "stream/streambuf.h"

namespace quon {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A reference is one short line; anything longer is not one.
const int largestReference = 4096;

} // namespace

bool parsePackageReference(const char* text, size_t length,
                           unsigned char digest[sha256::digestSize]) {
    const size_t digits = 2 * sha256::digestSize;
    // A 65th character must exist for the white space test below, so 64 digits alone are refused.
    if (length <= digits) {
        return false;
    }
    for (size_t i = 0; i < digits; i += 2) {
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // The first digit of a pair is the high half: "a7" gives 10 * 16 + 7 = 167. On a later bad
        // digit, the bytes stored so far remain in digest.
        digest[i / 2] = static_cast<unsigned char>(high * 16 + low);
    }
    char after = text[digits];
    return after == ' ' || after == '\t' || after == '\n' || after == '\r';
}

string digestText(const unsigned char digest[sha256::digestSize]) {
    static const char hex[] = "0123456789abcdef";
    string text;
    for (size_t i = 0; i < sha256::digestSize; ++i) {
        // The reverse of the parsing: 167 gives 'a' for 167 >> 4 = 10, then '7' for 167 & 15.
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 15]);
    }
    return text;
}

verification verifyPackage(const string& packagePath, const string& referencePath,
                           string& expected, string& actual) {
    unsigned char wanted[sha256::digestSize];
    {
        ifstream reference(referencePath.c_str(), ios::binary);
        if (reference.fail()) {
            return verification::reference_missing;
        }
        // One byte more than the limit, so a longer file shows itself as n = 4097 without being
        // read whole.
        char text[largestReference + 1];
        int n = reference.rdbuf()->xsgetn(text, sizeof text);
        if (n > largestReference || !parsePackageReference(text, static_cast<size_t>(n), wanted)) {
            return verification::reference_malformed;
        }
    }
    unsigned char found[sha256::digestSize];
    if (!sha256File(packagePath.c_str(), found)) {
        return verification::package_unreadable;
    }
    expected = digestText(wanted);
    actual = digestText(found);
    // digestText writes lowercase for both sides, so the letter case used in the reference file
    // does not matter.
    return expected.compare(actual) == 0 ? verification::matches : verification::mismatch;
}

} // namespace quon
