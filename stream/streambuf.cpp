/*
 * Moves bytes between callers and the get and put areas, and calls the virtual operations when an
 * area runs empty or full. A derived buffer sets its areas with setg and setp and refills or
 * drains them in underflow and overflow. The base versions of those report the end or a failure,
 * so a plain streambuf yields and accepts nothing.
 */
#include "stream/streambuf.h"

#include <string.h>

namespace quon {

namespace {

int byteValue(char c) {
    // Without the unsigned step, a byte of 0xFF in a signed char would become -1 and look like the
    // end of the data.
    return static_cast<unsigned char>(c);
}

} // namespace

streambuf::streambuf()
    : eback(nullptr), gptr(nullptr), egptr(nullptr), pbase(nullptr), pptr(nullptr),
      epptr(nullptr) {}

streambuf::~streambuf() = default;

streambuf* streambuf::setbuf(char*, int) {
    return this;
}

int streambuf::seekoff(int, int, int) {
    return -1;
}

int streambuf::seekpos(int, int) {
    return -1;
}

int streambuf::sync() {
    return 0;
}

int streambuf::showmanyc() {
    return 0;
}

int streambuf::xsgetn(char* s, int n) {
    int delivered = 0;
    while (delivered < n) {
        if (gptr >= egptr) {
            // Delivers one byte and normally leaves a refilled get area behind, from which the
            // memcpy below takes the rest.
            int c = uflow();
            if (c == -1) {
                break;
            }
            s[delivered++] = static_cast<char>(c);
        }
        int available = static_cast<int>(egptr - gptr);
        int wanted = n - delivered;
        int count = available < wanted ? available : wanted;
        if (count > 0) {
            memcpy(s + delivered, gptr, static_cast<size_t>(count));
            gptr += count;
            delivered += count;
        }
    }
    return delivered;
}

int streambuf::underflow() {
    return -1;
}

int streambuf::uflow() {
    if (underflow() == -1) {
        return -1;
    }
    // underflow only reports the next byte and leaves it in the get area; consuming it happens
    // here. An override that returns a byte without setting up a get area therefore gives -1.
    if (gptr < egptr) {
        return byteValue(*gptr++);
    }
    return -1;
}

int streambuf::pbackfail(int) {
    return -1;
}

int streambuf::xsputn(const char* s, int n) {
    int taken = 0;
    while (taken < n) {
        if (pptr >= epptr) {
            // overflow takes this one byte and makes room for the others. With an ofilebuf's
            // 255-byte area full, a write of 10 passes 1 byte here and copies 9 into the emptied
            // area.
            if (overflow(byteValue(s[taken])) == -1) {
                break;
            }
            ++taken;
        }
        int room = static_cast<int>(epptr - pptr);
        int left = n - taken;
        int count = room < left ? room : left;
        if (count > 0) {
            memcpy(pptr, s + taken, static_cast<size_t>(count));
            pptr += count;
            taken += count;
        }
    }
    return taken;
}

int streambuf::overflow(int) {
    return -1;
}

int streambuf::in_avail() {
    // With an empty get area this is only showmanyc's estimate: 0 does not mean the end of the
    // data.
    return gptr < egptr ? static_cast<int>(egptr - gptr) : showmanyc();
}

int streambuf::sbumpc() {
    return gptr < egptr ? byteValue(*gptr++) : uflow();
}

int streambuf::sgetc() {
    return gptr < egptr ? byteValue(*gptr) : underflow();
}

int streambuf::snextc() {
    // Skips the current byte and returns the one after it without consuming that.
    return sbumpc() == -1 ? -1 : sgetc();
}

int streambuf::sputbackc(char c) {
    // Steps back only when c matches the byte already there, so the buffer's contents are never
    // changed; a mismatch goes to pbackfail.
    if (eback < gptr && gptr[-1] == c) {
        return byteValue(*--gptr);
    }
    return pbackfail(byteValue(c));
}

int streambuf::sungetc() {
    if (eback < gptr) {
        return byteValue(*--gptr);
    }
    return pbackfail(-1);
}

int streambuf::sputc(char c) {
    if (pptr < epptr) {
        *pptr++ = c;
        return byteValue(c);
    }
    return overflow(byteValue(c));
}

void streambuf::setg(char* b, char* g, char* e) {
    eback = b;
    gptr = g;
    egptr = e;
}

// Also empties the put area: pending bytes not yet written out are forgotten.
void streambuf::setp(char* b, char* e) {
    pbase = b;
    pptr = b;
    epptr = e;
}

} // namespace quon
