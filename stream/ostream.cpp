/*
 * Turns text, characters and numbers into bytes for the attached buffer, and the buffer's failures
 * into state bits. Integers are formatted into a small local array and then inserted as text, so
 * they take the same padding path as strings. Narrower overloads forward to wider ones or to the
 * one of equal size. Failed writes set badbit, failed seeks failbit.
 */
#include "stream/ostream.h"

#include "base/string.h"
#include "stream/streambuf.h"

#include <stdio.h>
#include <string.h>

namespace quon {

ostream::ostream(streambuf* sb) {
    init(sb);
}

ostream::~ostream() = default;

ostream& ostream::flush() {
    if (good() && rdbuf() != nullptr && rdbuf()->sync() == -1) {
        setstate(badbit);
    }
    return *this;
}

ostream& ostream::put(char c) {
    if (good() && rdbuf()->sputc(c) == -1) {
        setstate(badbit);
    }
    return *this;
}

ostream& ostream::write(const char* s, size_t n) {
    if (!good()) {
        return *this;
    }
    while (n > 0) {
        // xsputn counts in int, so a larger size_t length goes out in pieces of at most 0x7FFFFFFF
        // bytes.
        int chunk = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
        int k = rdbuf()->xsputn(s, chunk);
        if (k <= 0) {
            setstate(badbit);
            break;
        }
        s += k;
        n -= static_cast<size_t>(k);
    }
    return *this;
}

ostream& ostream::write_padded(const char* s, size_t n) {
    size_t w = width();
    // Read before the reset on the next line, which clears left.
    unsigned noted = flags();
    setf(right, adjustfield);
    width(0);
    // Longer text is never cut, and w - n below cannot wrap around. Width 6 with the text "42"
    // gives 4 fill characters.
    if (n >= w) {
        return write(s, n);
    }
    string padding(w - n, fill());
    if (noted & left) {
        write(s, n);
        write(padding.data(), padding.length());
    } else {
        write(padding.data(), padding.length());
        write(s, n);
    }
    return *this;
}

ostream& ostream::seekp(int pos) {
    // Tests fail() and not good(), so eofbit alone does not block a seek.
    if (!fail() && rdbuf()->seekpos(pos, out) == -1) {
        setstate(failbit);
    }
    return *this;
}

ostream& ostream::seekp(int off, int dir) {
    if (!fail() && rdbuf()->seekoff(off, dir, out) == -1) {
        setstate(failbit);
    }
    return *this;
}

int ostream::tellp() {
    // Asks for an offset of 0 from the current position (dir 1). On an ofilebuf this also writes
    // out the pending bytes.
    return fail() ? -1 : rdbuf()->seekoff(0, 1, out);
}

ostream& ostream::operator<<(const char* text) {
    return write_padded(text, strlen(text));
}

ostream& ostream::operator<<(const string& text) {
    return write_padded(text.c_str(), text.length());
}

ostream& ostream::operator<<(char c) {
    return write_padded(&c, 1);
}

ostream& ostream::insertDigits(const char* format, unsigned value) {
    // Large enough for 32 bits: the longest result is 11 octal digits and the terminator.
    char digits[16];
    sprintf(digits, format, value);
    return *this << digits;
}

// The prefix and the digits are two insertions: a pending width pads the prefix alone.
ostream& ostream::operator<<(unsigned int value) {
    if (flags() & oct) {
        if (flags() & showbase) {
            *this << "0";
        }
        return insertDigits("%o", value);
    }
    if (flags() & hex) {
        if (flags() & showbase) {
            *this << "0x";
        }
        return insertDigits("%x", value);
    }
    return insertDigits("%u", value);
}

ostream& ostream::operator<<(int value) {
    // Octal and hex show the two's complement bits, so -1 in hex prints as ffffffff; only decimal
    // prints a sign.
    if (flags() & (oct | hex)) {
        return *this << static_cast<unsigned int>(value);
    }
    char digits[16];
    sprintf(digits, "%d", value);
    return *this << digits;
}

ostream& ostream::operator<<(streambuf* source) {
    if (!good()) {
        return *this;
    }
    for (;;) {
        // Copies in bulk whatever the source has ready; when that is nothing, sbumpc takes one
        // byte and makes the source refill. From a fresh ifilebuf on a long file, one byte goes
        // through put and the next pass moves the other 239.
        int m = source->in_avail();
        if (m > 0) {
            string chunk(static_cast<size_t>(m), 0);
            int got = source->xsgetn(chunk.data(), m);
            write(chunk.data(), static_cast<size_t>(got > 0 ? got : 0));
            if (got < m) {
                break;
            }
        } else {
            int c = source->sbumpc();
            if (c == -1) {
                break;
            }
            put(static_cast<char>(c));
        }
    }
    return *this;
}

ostream& ostream::operator<<(ios& (*manipulator)(ios&)) {
    manipulator(*this);
    return *this;
}

ostream& ostream::operator<<(unsigned long value) {
    // Picks the overload of the same size, so no bits are lost where long is 64 bits wide.
    if (sizeof(unsigned long) == sizeof(unsigned int)) {
        return *this << static_cast<unsigned int>(value);
    }
    return *this << static_cast<unsigned long long>(value);
}

ostream& ostream::operator<<(long value) {
    if (sizeof(long) == sizeof(int)) {
        return *this << static_cast<int>(value);
    }
    return *this << static_cast<long long>(value);
}

ostream& endl(ostream& os) {
    // The flush is skipped if put has just set badbit.
    return os.put('\n').flush();
}

} // namespace quon
