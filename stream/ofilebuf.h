// ofilebuf: buffered output on a C-runtime descriptor, which it never closes.
//
// Writes under 128 bytes collect in a 256-byte array (255 bytes of put area and the spare byte for
// overflow), so they leave in whole 256-byte _write calls; writes of 128 bytes or more flush the
// array and then go straight from the caller's memory. A write that fails part-way drops the part
// that reached the file, so nothing is written twice.
#pragma once

#include "stream/streambuf.h"

namespace quon {

class ofilebuf : public streambuf {
public:
    explicit ofilebuf(int fd);
    // Writes out what is still buffered (which fails, and discards it, once the owner has closed
    // the descriptor).
    ~ofilebuf() override;

    int seekoff(int off, int dir, int which) override;
    int seekpos(int pos, int which) override;
    int sync() override;
    int xsputn(const char* s, int n) override;
    int overflow(int c) override;

    // The owner closed the descriptor: later writes fail instead of reaching whatever reuses it.
    void descriptorClosed() { fd = -1; }

private:
    int writeAll(const char* s, int n);
    bool flushBuffer();

    char array[256];
    int fd;
};

} // namespace quon
