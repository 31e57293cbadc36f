#include "stream/consolebuf.h"

#include <string.h>

namespace quon {

consolebuf::consolebuf(DWORD id) : handle(GetStdHandle(id)) {
    setp(array, array + 255);
}

consolebuf::~consolebuf() {
    sync();
}

bool consolebuf::flushBuffer() {
    DWORD n = static_cast<DWORD>(pptr - pbase);
    if (n == 0) {
        return true;
    }
    DWORD written = 0;
    WriteFile(handle, pbase, n, &written, nullptr); // only the count is trusted
    if (written == n) {
        pptr = pbase;
        return true;
    }
    if (written > 0 && written < n) {
        memmove(pbase, pbase + written, n - written);
        pptr -= written;
    }
    return false;
}

int consolebuf::sync() {
    return flushBuffer() ? 0 : -1;
}

int consolebuf::overflow(int c) {
    if (c == -1) {
        return -1;
    }
    *pptr++ = static_cast<char>(c); // the spare byte when the put area is full
    if (!flushBuffer()) {
        --pptr; // c is dropped
        return -1;
    }
    return c;
}

} // namespace quon
