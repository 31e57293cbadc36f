#include "stream/deflatebuf.h"

#include <string.h>

namespace quon {

deflatebuf::deflatebuf(streambuf* target, bool gzip)
    : target(target), finished(false), broken(false) {
    if (target != nullptr) {
        setp(putArray, putArray + 4095);
    }
    memset(&zstream, 0, sizeof zstream);
    if (gzip) {
        deflateInit2(&zstream, -1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    } else {
        deflateInit(&zstream, 0);
    }
}

deflatebuf::~deflatebuf() {
    if (!finished) {
        finish();
    }
    // A finish that the target cut short leaves the compressor open.
    if (!finished) {
        deflateEnd(&zstream);
    }
}

bool deflatebuf::writeOut(const char* bytes, int n) {
    return n == 0 || (target != nullptr && target->xsputn(bytes, n) == n);
}

// Passes the pending bytes into the compressor; what it keeps back leaves later. The compressor
// takes its input even when the target then refuses the output, so a failure is final: a retry
// would compress the same bytes twice.
bool deflatebuf::flushPutArea() {
    if (finished || broken) {
        return false;
    }
    if (pptr == pbase) {
        return true;
    }
    char out[4096];
    zstream.next_in = reinterpret_cast<Bytef*>(pbase);
    zstream.avail_in = static_cast<uInt>(pptr - pbase);
    while (zstream.avail_in > 0) {
        zstream.next_out = reinterpret_cast<Bytef*>(out);
        zstream.avail_out = sizeof out;
        if (deflate(&zstream, Z_NO_FLUSH) != Z_OK ||
            !writeOut(out, static_cast<int>(sizeof out - zstream.avail_out))) {
            broken = true;
            return false;
        }
    }
    pptr = pbase;
    return true;
}

int deflatebuf::sync() {
    return flushPutArea() ? 0 : -1;
}

int deflatebuf::overflow(int c) {
    if (pptr == nullptr) {
        return -1; // no target, so no put area
    }
    return storeAndFlush(c, [this] { return flushPutArea(); });
}

bool deflatebuf::finish() {
    if (finished || broken) {
        return false;
    }
    if (sync() != 0) {
        return false; // the target refused bytes: the data cannot be completed
    }
    char out[4096];
    do {
        zstream.next_out = reinterpret_cast<Bytef*>(out);
        zstream.avail_out = sizeof out;
        deflate(&zstream, Z_FINISH);
        if (!writeOut(out, static_cast<int>(sizeof out - zstream.avail_out))) {
            broken = true;
            return false;
        }
    } while (zstream.avail_out == 0);
    finished = true;
    return deflateEnd(&zstream) == Z_OK;
}

} // namespace quon
