// deflatebuf: a write buffer that compresses what is written into it and passes the compressed
// bytes on to another buffer, its target.
//
// gzip mode gives default compression in a gzip wrapper; otherwise a zlib stream of stored blocks
// (level 0). Bytes collect in a 4096-byte array (4095 of put area and the spare byte for overflow)
// and are handed to the compressor when it is full or at sync; the compressed form reaches the
// target in the compressor's own pieces and at finish. finish completes the data; after it every
// flush fails. A short write to the target or a failing compressor breaks the data for good: from
// then on every flush and finish fails too. The target is neither flushed nor closed here.
#pragma once

#include "stream/streambuf.h"

#include <zlib.h>

namespace quon {

class deflatebuf : public streambuf {
public:
    // target is not owned; a null target takes nothing.
    deflatebuf(streambuf* target, bool gzip);
    // Completes the compressed data unless finish already did.
    ~deflatebuf() override;

    int sync() override;
    int overflow(int c) override;

    // Completes the compressed data. False when already finished, when the data is broken (a short
    // write to the target, now or before), or when zlib reports the data incomplete.
    bool finish();

private:
    bool flushPutArea();
    bool writeOut(const char* bytes, int n);

    char putArray[4096];
    z_stream zstream;
    streambuf* target;
    bool finished;
    bool broken;
};

} // namespace quon
