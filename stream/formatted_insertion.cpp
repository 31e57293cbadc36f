/*
 * Turns numbers and flags into text with printf formats and passes the text to the string
 * inserter, so padding is left to it. The manipulators only change flags, which later insertions
 * read.
 */
#include "stream/formatted_insertion.h"

#include <stdio.h>

namespace quon {

ostream& ostream::operator<<(unsigned long long value) {
    char digits[24]; // 22 octal digits at most
    if (flags() & oct) {
        if (flags() & showbase) {
            *this << "0";
        }
        sprintf(digits, "%llo", value);
    } else if (flags() & hex) {
        if (flags() & showbase) {
            *this << "0x";
        }
        sprintf(digits, "%llx", value);
    } else {
        sprintf(digits, "%llu", value);
    }
    return *this << digits;
}

ostream& ostream::operator<<(long long value) {
    if (flags() & (oct | hex)) {
        // Octal and hexadecimal show the two's complement bits: -1 in hex is sixteen f digits.
        return *this << static_cast<unsigned long long>(value);
    }
    char digits[24];
    sprintf(digits, "%lld", value);
    return *this << digits;
}

ostream& ostream::operator<<(bool value) {
    if (flags() & boolalpha) {
        return *this << (value ? "true" : "false");
    }
    return *this << (value ? "1" : "0");
}

// Bounded at 31 characters: a large value in fixed form is cut, not overflowed.
ostream& ostream::operator<<(double value) {
    char text[32];
    snprintf(text, sizeof text, (flags() & scientific) ? "%.*e" : "%.*f", precision(), value);
    return *this << text;
}

ios& hex(ios& stream) {
    // Clearing the whole basefield matters because the integer inserter tests oct before hex.
    stream.setf(ios::hex, ios::basefield);
    return stream;
}

ios& showbase(ios& stream) {
    stream.setf(ios::showbase);
    return stream;
}

ostream& operator<<(ostream& os, prefixed_hex number) {
    // Both manipulators leave their flags set, so the caller's are noted and put back; 255 comes
    // out as 0xff.
    unsigned noted = os.flags();
    showbase(os);
    hex(os);
    os << number.value;
    os.flags(noted);
    return os;
}

} // namespace quon
