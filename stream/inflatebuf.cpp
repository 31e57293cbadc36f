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

// Refills and inflates until a byte comes out or the data really ends. An inflate call that
// succeeds without output (the input held only part of a code) is not the end, and neither is a
// source that has run dry while zlib still holds output for input it has already taken: inflate
// stops when the get area is full, possibly with all of the input read.
int inflatebuf::underflow() {
    if (gptr < egptr) {
        return static_cast<unsigned char>(*gptr);
    }
    // The last byte read moves to the putback byte only when a new get area replaces this one; at
    // the end this area stays as it is, the byte before it included.
    bool keepsPutback = eback < gptr;
    char last = keepsPutback ? gptr[-1] : 0;
    while (ending_ != inflate_ending::complete && ending_ != inflate_ending::corrupt) {
        bool sourceDry = false;
        if (zstream.avail_in == 0) {
            int n = source != nullptr ? source->xsgetn(inBuf, sizeof inBuf) : 0;
            zstream.next_in = reinterpret_cast<Bytef*>(inBuf);
            zstream.avail_in = n > 0 ? static_cast<uInt>(n) : 0;
            sourceDry = zstream.avail_in == 0;
        }
        zstream.next_out = reinterpret_cast<Bytef*>(outBuf());
        zstream.avail_out = 4096;
        int result = inflate(&zstream, Z_PARTIAL_FLUSH);
        uint32_t produced = 4096 - zstream.avail_out;
        inflated += produced;
        if (result == Z_STREAM_END) {
            ending_ = inflate_ending::complete;
        } else if (result == Z_OK || (result == Z_BUF_ERROR && sourceDry)) {
            // Z_BUF_ERROR without input: nothing more comes out of what zlib holds.
            ending_ = sourceDry && produced == 0 ? inflate_ending::truncated : inflate_ending::none;
        } else {
            // Every zlib error, and Z_NEED_DICT. The bytes inflated before the error still count.
            ending_ = inflate_ending::corrupt;
        }
        if (produced > 0) {
            if (keepsPutback) {
                *putbackByte() = last;
            }
            setg(keepsPutback ? putbackByte() : outBuf(), outBuf(), outBuf() + produced);
            return static_cast<unsigned char>(*gptr);
        }
        if (ending_ == inflate_ending::truncated) {
            break;
        }
    }
    return -1;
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
        int piece =
            count < sizeof skipped ? static_cast<int>(count) : static_cast<int>(sizeof skipped);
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
