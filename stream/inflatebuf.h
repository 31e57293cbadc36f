// inflatebuf: a read buffer whose get area is filled by inflating bytes pulled from another
// buffer, its source, 4096 at a time.
//
// Raw mode reads bare deflate data (the caller has skipped any gzip header); otherwise the data is
// zlib-wrapped. Corrupt or truncated data is not an error to the reader: the bytes inflated before
// the fault come out and then the data simply ends, exactly as at a clean end. ending() tells the
// owner which it was. Bytes of the source beyond the end of the deflate data (a gzip trailer,
// anything after it) may be read into the input buffer but are never inflated.
//
// One byte, the last one read, can always be stepped back over, also right after a refill.
// Seeking only skips forward, by reading. Writing takes nothing: there is no put area.
#pragma once

#include "stream/streambuf.h"

#include <stdint.h>
#include <zlib.h>

namespace quon {

enum class inflate_ending {
    none,     // not ended yet
    complete, // the deflate data ended cleanly
    corrupt,  // zlib found an error in the data
    truncated // the source ran out before the deflate data ended
};

class inflatebuf : public streambuf {
public:
    // source is not owned and may be null, which reads as empty.
    inflatebuf(streambuf* source, bool raw);
    ~inflatebuf() override;

    // dir 2 gives -1; dir 0 skips to offset - inflated (below it, -1); otherwise skips offset
    // bytes. -1 when the data ends first; else the number of bytes inflated so far.
    int seekoff(int off, int dir, int which) override;
    int seekpos(int pos, int which) override;
    int underflow() override;
    int xsgetn(char* s, int n) override;

    inflate_ending ending() const { return ending_; }

private:
    static const uint32_t outSize = 4096;

    uint32_t inflateInto(char* out, uint32_t capacity);
    char* outBuf() { return window + 16; }
    char* putbackByte() { return window + 15; }

    char window[16 + outSize]; // the putback byte (window[15]) directly before the inflated bytes
    char inBuf[32 * 1024];     // read from the source in pieces this large: fewer reads of the file
    z_stream zstream;
    streambuf* source;
    uint32_t inflated;
    inflate_ending ending_;
};

} // namespace quon
