/*
 * Fills a get area from a descriptor and hands the bytes out through the streambuf reading calls.
 * Small reads go through underflow, large ones bypass the array, and both end by resetting the get
 * area with setg. The descriptor's own position runs ahead of the reader by the unread bytes,
 * which seeking has to allow for.
 */
#include "stream/ifilebuf.h"

#include "platform/crt.h"

#include <stdio.h>
#include <string.h>

namespace quon {

ifilebuf::ifilebuf(int fd) : fd(fd) {
    setg(region(), region(), region());
}

ifilebuf::~ifilebuf() = default;

int ifilebuf::readSome(char* s, int n) {
    int k = _read(fd, s, static_cast<unsigned>(n));
    return k > 0 ? k : 0;
}

int ifilebuf::underflow() {
    if (gptr < egptr) {
        return static_cast<unsigned char>(*gptr);
    }
    // Saved before the read below, which overwrites the region that gptr[-1] usually lies in.
    bool keepsPutback = eback < gptr;
    if (keepsPutback) {
        *putbackByte() = gptr[-1];
    }
    int n = readSome(region(), 240);
    if (n == 0) {
        return -1;
    }
    setg(keepsPutback ? putbackByte() : region(), region(), region() + n);
    return static_cast<unsigned char>(*gptr);
}

int ifilebuf::xsgetn(char* s, int n) {
    if (n < 128) {
        return streambuf::xsgetn(s, n);
    }
    int available = static_cast<int>(egptr - gptr);
    int delivered = available < n ? available : n;
    if (delivered > 0) {
        memcpy(s, gptr, static_cast<size_t>(delivered));
        gptr += delivered;
    }
    // Unread bytes may remain here, so the get area must not be reset as it is further down.
    if (delivered == n) {
        return n;
    }
    while (delivered < n) {
        int k = readSome(s + delivered, n - delivered);
        if (k == 0) {
            break;
        }
        delivered += k;
    }
    // The get area is empty now; the last byte delivered can still be stepped back over.
    if (delivered > 0) {
        *putbackByte() = s[delivered - 1];
        setg(putbackByte(), region(), region());
    } else {
        setg(region(), region(), region());
    }
    return delivered;
}

int ifilebuf::seekoff(int off, int dir, int) {
    // The descriptor stands at egptr, the reader at gptr. In binary mode, after 240 bytes read
    // from offset 0 and 40 taken, an off of 0 becomes -200 and the result is 40.
    if (dir == SEEK_CUR) {
        off -= static_cast<int>(egptr - gptr);
    }
    int r = static_cast<int>(_lseek(fd, off, dir));
    // A failed seek keeps the get area, which still matches the descriptor's position.
    if (r != -1) {
        setg(region(), region(), region());
    }
    return r;
}

int ifilebuf::seekpos(int pos, int) {
    int r = static_cast<int>(_lseek(fd, pos, SEEK_SET));
    if (r != -1) {
        setg(region(), region(), region());
    }
    return r;
}

} // namespace quon
