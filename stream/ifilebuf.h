// ifilebuf: buffered input from a C-runtime descriptor, which it never closes.
//
// Reads under 128 bytes are served from 240-byte _read calls into the last 240 bytes of the array;
// the byte just before them keeps the last byte delivered, so that one byte can always be stepped
// back over after a refill. Reads of 128 bytes or more drain the array and then go straight into
// the caller's memory. A failing _read counts as the end of the file. Positions count the bytes
// delivered, not the bytes read ahead.
#pragma once

#include "stream/streambuf.h"

namespace quon {

class ifilebuf : public streambuf {
public:
    explicit ifilebuf(int fd);
    ~ifilebuf() override;

    int seekoff(int off, int dir, int which) override;
    int seekpos(int pos, int which) override;
    int xsgetn(char* s, int n) override;
    int underflow() override;

private:
    int readSome(char* s, int n);
    char* region() { return array + 16; }
    char* putbackByte() { return array + 15; }

    char array[256];
    int fd;
};

} // namespace quon
