// tar_header: one 512-byte tar header block, with the fields the extractor reads named as the
// format names them, and the small steps of the format as functions a test can call on a block.
#pragma once

#include "base/string.h"

#include <stdint.h>

namespace quon {

struct tar_header {
    char name[100];
    char mode[8];
    char uid[8];
    char gid[8];
    char size[12];
    char mtime[12];
    char chksum[8];
    char typeflag;
    char linkname[100];
    char magic[6];
    char version[2];
    char uname[32];
    char gname[32];
    char devmajor[8];
    char devminor[8];
    char prefix[155];
    char padding[12];

    char* bytes() { return reinterpret_cast<char*>(this); }
    const char* bytes() const { return reinterpret_cast<const char*>(this); }
};

static_assert(sizeof(tar_header) == 512, "a tar header is one 512-byte block");

// The stored chksum, read as an octal number (leading spaces, then digits ended by NUL, space or
// the end of the field), equals the block's sum with the field taken as eight spaces, the bytes
// counted unsigned (as POSIX writers do) or signed (as some old writers did).
bool checksumMatches(const tar_header& header);

// All 512 bytes zero: end-of-archive padding, passed over wherever it stands.
bool isZeroBlock(const tar_header& header);

// The data length: up to 11 octal digits after optional white space. False when the field holds
// no such number or one beyond 32 bits.
bool parseSize(const tar_header& header, uint32_t& size);

// The permission bits of the mode field; 0 when it does not parse.
uint32_t parseMode(const tar_header& header);

// The entry's name: the name field up to its first NUL (all 100 bytes when there is none), after
// prefix + "/" when the header is POSIX ustar ("ustar" and NUL) and its prefix is not empty.
string entryName(const tar_header& header);

// True when a component of name, between '/' or '\' separators or at either end, is "..", or
// any other run of dots and spaces with two dots or more, which Windows reads as "..".
bool leavesDestination(const string& name);

// The field as text for a message: printable ASCII as it is, other bytes as \xNN, up to its first
// NUL.
string fieldText(const char* field, size_t width);

} // namespace quon
