/*
 * Collects small writes in a put area and sends them to a descriptor with _write. The overflow,
 * sync, large-write and seek paths all empty that area through flushBuffer, which keeps the bytes
 * in order.
 */
#include "stream/ofilebuf.h"

#include "platform/crt.h"

#include <stdio.h>

namespace quon {

ofilebuf::ofilebuf(int fd) : fd(fd) {
    setp(array, array + 255);
}

ofilebuf::~ofilebuf() {
    sync();
}

int ofilebuf::writeAll(const char* s, int n) {
    int written = 0;
    // _write may take fewer bytes than asked, so the rest is offered again until it fails or takes
    // none.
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
    return writeOutPutArea([this](const char* bytes, int n) { return writeAll(bytes, n); });
}

int ofilebuf::overflow(int c) {
    return storeAndFlush(c, [this] { return flushBuffer(); });
}

int ofilebuf::sync() {
    return flushBuffer() ? 0 : -1;
}

int ofilebuf::xsputn(const char* s, int n) {
    if (n < 128) {
        return streambuf::xsputn(s, n);
    }
    // The buffered bytes were written earlier, so they must reach the file before s does.
    if (!flushBuffer()) {
        return 0;
    }
    return writeAll(s, n);
}

int ofilebuf::seekoff(int off, int dir, int) {
    // Pending bytes belong at the old position. With the file at 100 and 10 bytes pending, a
    // relative seek of 0 returns 110.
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
