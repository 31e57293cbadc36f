/*
 * Turns one raw header block into checked values for the extraction loop. The caller tests the
 * checksum first and asks about a zero block only when that fails; size, mode and name are then
 * read from the same unchanged block. Fields may fill their whole width with no NUL, so parsing is
 * bounded by width and never relies on a terminator. The functions keep no state between calls.
 */
#include "untar/tar_header.h"

#include "host/format_string.h"

#include <stddef.h>
#include <string.h>

namespace quon {

namespace {

size_t fieldLength(const char* field, size_t width) {
    const void* nul = memchr(field, 0, width);
    return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - field) : width;
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// Leading spaces, at least one octal digit, then NUL, space or the end of the field.
bool parseOctalField(const char* field, size_t width, uint64_t& value) {
    size_t i = 0;
    while (i < width && field[i] == ' ') {
        ++i;
    }
    // At least one digit is required, so a blank or zeroed field fails here instead of reading as
    // 0.
    if (i == width || !isOctal(field[i])) {
        return false;
    }
    value = 0;
    while (i < width && isOctal(field[i])) {
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
        ++i;
    }
    // Digits must end cleanly: "644x" is rejected although value already holds 0644, so callers
    // use value only on true.
    return i == width || field[i] == 0 || field[i] == ' ';
}

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

bool checksumMatches(const tar_header& header) {
    uint64_t stored;
    if (!parseOctalField(header.chksum, sizeof header.chksum, stored)) {
        return false;
    }
    // Sums over the whole block in one plain loop, then the field's bytes are swapped for
    // spaces: the same sums, with a loop the compiler can vectorise.
    const unsigned char* block = reinterpret_cast<const unsigned char*>(header.bytes());
    uint32_t unsignedSum = 0;
    int32_t signedSum = 0;
    for (size_t i = 0; i < sizeof(tar_header); ++i) {
        unsignedSum += block[i];
        signedSum += static_cast<signed char>(block[i]);
    }
    for (size_t i = 0; i < sizeof header.chksum; ++i) {
        // Each step may be negative; the unsigned sum wraps modulo 2^32 and still ends exact.
        unsignedSum += ' ' - static_cast<unsigned char>(header.chksum[i]);
        signedSum += ' ' - static_cast<signed char>(header.chksum[i]);
    }
    // Without the sign test, a negative sum would convert to a huge unsigned number.
    return stored == unsignedSum || (signedSum >= 0 && stored == static_cast<uint64_t>(signedSum));
}

bool isZeroBlock(const tar_header& header) {
    const char* block = header.bytes();
    for (size_t i = 0; i < sizeof(tar_header); ++i) {
        if (block[i] != 0) {
            return false;
        }
    }
    return true;
}

bool parseSize(const tar_header& header, uint32_t& size) {
    size_t i = 0;
    const size_t width = sizeof header.size;
    while (i < width && isWhiteSpace(header.size[i])) {
        ++i;
    }
    uint64_t value = 0;
    size_t digits = 0;
    // Stops after 11 digits and ignores what follows, unlike parseOctalField, which checks the
    // terminator.
    while (i < width && digits < 11 && isOctal(header.size[i])) {
        value = value * 8 + static_cast<uint64_t>(header.size[i] - '0');
        ++i;
        ++digits;
    }
    // Eleven octal digits carry 33 bits: 37777777777 is 0xFFFFFFFF and passes, 40000000000 is 2^32
    // and fails.
    if (digits == 0 || value > 0xFFFFFFFFu) {
        return false;
    }
    size = static_cast<uint32_t>(value);
    return true;
}

uint32_t parseMode(const tar_header& header) {
    uint64_t value;
    if (!parseOctalField(header.mode, sizeof header.mode, value)) {
        return 0;
    }
    return static_cast<uint32_t>(value & 07777);
}

string entryName(const tar_header& header) {
    string name(header.name, fieldLength(header.name, sizeof header.name));
    // Comparing six bytes includes the NUL, so the GNU magic, "ustar" and a space, leaves prefix
    // unused.
    bool posixUstar = memcmp(header.magic, "ustar", 6) == 0; // "ustar" and its NUL
    size_t prefixLength = fieldLength(header.prefix, sizeof header.prefix);
    if (!posixUstar || prefixLength == 0) {
        return name;
    }
    string full(header.prefix, prefixLength);
    full.push_back('/');
    full.append(name);
    return full;
}

// Windows drops trailing dots and spaces from a path component, so "...", ".. " and ". ." can
// name the parent there as well as "..".
bool leavesDestination(const string& name) {
    size_t dots = 0;
    bool onlyDotsAndSpaces = true;
    // Runs one step past the last character so that the final component is judged too. In "a/.."
    // the slash resets the state, two dots are counted, and the end returns true; "..a" clears the
    // flag and passes.
    for (size_t i = 0; i <= name.length(); ++i) {
        if (i == name.length() || name[i] == '/' || name[i] == '\\') {
            if (onlyDotsAndSpaces && dots >= 2) {
                return true;
            }
            dots = 0;
            onlyDotsAndSpaces = true;
        } else if (name[i] == '.') {
            ++dots;
        } else if (name[i] != ' ') {
            onlyDotsAndSpaces = false;
        }
    }
    return false;
}

string fieldText(const char* field, size_t width) {
    string text;
    size_t length = fieldLength(field, width);
    for (size_t i = 0; i < length; ++i) {
        // Unsigned first, so byte 0xFF prints as \xFF and not as a sign-extended \xFFFFFFFF.
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c >= 0x20 && c < 0x7F) {
            text.push_back(static_cast<char>(c));
        } else {
            text.append(formatString("\\x%02X", static_cast<unsigned>(c)));
        }
    }
    return text;
}

} // namespace quon
