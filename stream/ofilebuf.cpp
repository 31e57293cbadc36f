#include "stream/ofilebuf.h"

#include "platform/crt.h"

#include <stdio.h>
#include <string.h>

namespace quon {

ofilebuf::ofilebuf(int fd) : fd(fd) {
    setp(array, array + 255);
}

ofilebuf::~ofilebuf() {
    sync();
}

int ofilebuf::writeAll(const char* s, int n) {
    int written = 0;
    while (fd != -1 && written < n) {
        int k = _write(fd, s + written, static_cast<unsigned>(n - written));
        if (k <= 0) {
            break;
        }
        written += k;
    }
    return written;
}

bool ofilebuf::flushBuffer() {
    int n = static_cast<int>(pptr - pbase);
    if (n == 0) {
        return true;
    }
    int written = writeAll(pbase, n);
    if (written == n) {
        pptr = pbase;
        return true;
    }
    if (written > 0) {
        memmove(pbase, pbase + written, static_cast<size_t>(n - written));
        pptr -= written;
    }
    return false;
}

int ofilebuf::overflow(int c) {
    if (c == -1) {
        return -1;
    }
    *pptr++ = static_cast<char>(c); // the spare byte when the put area is full
    if (!flushBuffer()) {
        --pptr;
        return -1;
    }
    return c;
}

int ofilebuf::sync() {
    return flushBuffer() ? 0 : -1;
}

int ofilebuf::xsputn(const char* s, int n) {
    if (n < 128) {
        return streambuf::xsputn(s, n);
    }
    if (!flushBuffer()) {
        return 0;
    }
    return writeAll(s, n);
}

int ofilebuf::seekoff(int off, int dir, int) {
    if (!flushBuffer()) {
        return -1;
    }
    return static_cast<int>(_lseek(fd, off, dir));
}

int ofilebuf::seekpos(int pos, int) {
    if (!flushBuffer()) {
        return -1;
    }
    return static_cast<int>(_lseek(fd, pos, SEEK_SET));
}

} // namespace quon
