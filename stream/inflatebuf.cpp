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

// Refills and inflates into out until a byte comes out or the data really ends; the count
// produced, 0 at the end. An inflate call that succeeds without output (the input held only part
// of a code) is not the end, and neither is a source that has run dry while zlib still holds
// output for input it has already taken: inflate stops when out is full, possibly with all of the
// input read.
uint32_t inflatebuf::inflateInto(char* out, uint32_t capacity) {
    while (ending_ != inflate_ending::complete && ending_ != inflate_ending::corrupt) {
        bool sourceDry = false;
        if (zstream.avail_in == 0) {
            int n = source != nullptr ? source->xsgetn(inBuf, sizeof inBuf) : 0;
            zstream.next_in = reinterpret_cast<Bytef*>(inBuf);
            zstream.avail_in = n > 0 ? static_cast<uInt>(n) : 0;
            sourceDry = zstream.avail_in == 0;
        }
        zstream.next_out = reinterpret_cast<Bytef*>(out);
        zstream.avail_out = capacity;
        int result = inflate(&zstream, Z_PARTIAL_FLUSH);
        uint32_t produced = capacity - zstream.avail_out;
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
        if (produced > 0 || ending_ == inflate_ending::truncated) {
            return produced;
        }
    }
    return 0;
}

int inflatebuf::underflow() {
    if (gptr < egptr) {
        return static_cast<unsigned char>(*gptr);
    }
    // The last byte read moves to the putback byte only when a new get area replaces this one; at
    // the end this area stays as it is, the byte before it included.
    bool keepsPutback = eback < gptr;
    char last = keepsPutback ? gptr[-1] : 0;
    uint32_t produced = inflateInto(outBuf(), outSize);
    if (produced == 0) {
        return -1;
    }
    if (keepsPutback) {
        *putbackByte() = last;
    }
    setg(keepsPutback ? putbackByte() : outBuf(), outBuf(), outBuf() + produced);
    return static_cast<unsigned char>(*gptr);
}

// A read of a whole get area or more takes what the get area holds and inflates the rest straight
// into the caller's memory: no copy through outBuf, and fewer, longer inflate calls.
int inflatebuf::xsgetn(char* s, int n) {
    if (n < static_cast<int>(outSize)) {
        return streambuf::xsgetn(s, n);
    }
    uint32_t wanted = static_cast<uint32_t>(n);
    uint32_t available = static_cast<uint32_t>(egptr - gptr);
    uint32_t delivered = available < wanted ? available : wanted;
    memcpy(s, gptr, delivered);
    gptr += delivered;
    if (delivered == wanted) {
        return n;
    }
    while (delivered < wanted) {
        uint32_t produced = inflateInto(s + delivered, wanted - delivered);
        if (produced == 0) {
            break;
        }
        delivered += produced;
    }
    // The get area is empty now; the last byte delivered can still be stepped back over.
    if (delivered > 0) {
        *putbackByte() = s[delivered - 1];
        setg(putbackByte(), outBuf(), outBuf());
    }
    return static_cast<int>(delivered);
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
