// The gzip member header (RFC 1952), skipped by plain reads on the file so that only deflate data
// reaches the inflater. ID1, ID2, CM, MTIME, XFL and OS are not examined; the optional parts come
// in the order extra field, name, comment, header CRC. The trailer is never read.

#include "stream/console.h"
#include "untar/tar_input.h"

namespace quon {

namespace {

const unsigned char fhcrc = 2;
const unsigned char fextra = 4;
const unsigned char fname = 8;
const unsigned char fcomment = 16;

} // namespace

// Reads single bytes through the terminating zero byte; false when the data ends first.
bool tar_input::skipZeroTerminated() {
    char c;
    do {
        if (read(&c, 1) != 1) {
            return false;
        }
    } while (c != 0);
    return true;
}

// A header that ends inside one of its parts counts as unreadable.
bool tar_input::skipGzipHeader() {
    unsigned char fixed[10];
    bool complete = read(reinterpret_cast<char*>(fixed), 10) == 10;
    unsigned char flags = complete ? fixed[3] : 0;
    if (complete && (flags & fextra)) {
        // Zeroed: a short read leaves part of it unwritten, and the loop start reads both bytes.
        unsigned char xlen[2] = {0, 0};
        complete = read(reinterpret_cast<char*>(xlen), 2) == 2;
        for (unsigned left = xlen[0] | (xlen[1] << 8); complete && left > 0; --left) {
            char skipped;
            complete = read(&skipped, 1) == 1;
        }
    }
    if (complete && (flags & fname)) {
        complete = skipZeroTerminated();
    }
    if (complete && (flags & fcomment)) {
        complete = skipZeroTerminated();
    }
    if (complete && (flags & fhcrc)) {
        char crc[2];
        complete = read(crc, 2) == 2; // its value is not checked
    }
    if (!complete) {
        con_out << errorPrefix() << "cannot read gzip header" << endl;
    }
    return complete;
}

} // namespace quon
