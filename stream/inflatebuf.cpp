#include "stream/inflatebuf.h"

#include <string.h>

namespace quon {

inflatebuf::inflatebuf(streambuf* source, bool raw)
    : source(source), inflated(0), ending_(inflate_ending::none) {
    setg(outBuf(), outBuf(), outBuf());
    memset(&zstream, 0, sizeof zstream);
    // A failed initialisation shows as a failing inflate: the stream then reads as empty.
    if (raw) {
        inflateInit2(&zstream, -15);
    } else {
        inflateInit(&zstream);
    }
}

inflatebuf::~inflatebuf() {
    inflateEnd(&zstream);
}

// Refills and inflates until a byte comes out or the data really ends: an inflate call that
// succeeds without output (the input held only part of a code) is not the end.
int inflatebuf::underflow() {
    if (gptr < egptr) {
        return static_cast<unsigned char>(*gptr);
    }
    bool keepsPutback = eback < gptr;
    if (keepsPutback) {
        *putbackByte() = gptr[-1];
    }
    if (ending_ == inflate_ending::complete || ending_ == inflate_ending::corrupt) {
        return -1;
    }
    for (;;) {
        if (zstream.avail_in == 0) {
            int n = source != nullptr ? source->xsgetn(inBuf, sizeof inBuf) : 0;
            zstream.next_in = reinterpret_cast<Bytef*>(inBuf);
            zstream.avail_in = n > 0 ? static_cast<uInt>(n) : 0;
            if (zstream.avail_in == 0) {
                ending_ = inflate_ending::truncated;
                return -1;
            }
        }
        zstream.next_out = reinterpret_cast<Bytef*>(outBuf());
        zstream.avail_out = 4096;
        int result = inflate(&zstream, Z_PARTIAL_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            ending_ = inflate_ending::corrupt; // every zlib error, and Z_NEED_DICT
            return -1;
        }
        uint32_t produced = 4096 - zstream.avail_out;
        inflated += produced;
        if (result == Z_STREAM_END) {
            ending_ = inflate_ending::complete;
        }
        if (produced > 0) {
            setg(keepsPutback ? putbackByte() : outBuf(), outBuf(), outBuf() + produced);
            return static_cast<unsigned char>(*gptr);
        }
        if (result == Z_STREAM_END) {
            return -1;
        }
    }
}

int inflatebuf::seekoff(int off, int dir, int) {
    uint32_t count;
    if (dir == 2) {
        return -1;
    }
    if (dir == 0) {
        if (static_cast<uint32_t>(off) < inflated) {
            return -1;
        }
        count = static_cast<uint32_t>(off) - inflated;
    } else {
        count = static_cast<uint32_t>(off);
    }
    char skipped[1024];
    while (count > 0) {
        int piece = count < sizeof skipped ? static_cast<int>(count) : static_cast<int>(sizeof skipped);
        if (xsgetn(skipped, piece) < piece) {
            return -1;
        }
        count -= static_cast<uint32_t>(piece);
    }
    return static_cast<int>(inflated);
}

int inflatebuf::seekpos(int pos, int which) {
    return seekoff(pos, 0, which);
}

} // namespace quon
