// tar_writer: hand-built tar archives and gzip members, for feeding the extractor exactly the
// header fields, checksum forms, block layouts and gzip header flags a case needs (including
// wrong ones), without an archiver in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace quon::test {

// How the chksum field is written. The digits are the sum of the block's bytes with the field
// taken as eight spaces.
enum class checksum_form {
    sixDigits,   // "%06o", NUL, space: the historical layout
    sevenDigits, // "%07o", NUL: what POSIX writers and Python's tarfile write
    spacePadded, // "%7o", NUL: leading spaces instead of zeros
    fullField,   // "%08o": digits up to the end of the field, no terminator
};

enum class checksum_sum {
    unsignedBytes, // bytes 0 to 255, as POSIX says
    signedBytes,   // bytes -128 to 127, as some old writers did
};

// The fields of one header block. Texts are copied into their fields and cut to the field's
// width; a text as wide as its field gets no NUL.
struct tar_fields {
    explicit tar_fields(std::string name = std::string(), char typeflag = '0')
        : name(std::move(name)), typeflag(typeflag) {}

    std::string name;
    char typeflag;
    // The size field as written; empty means the octal form of the data's length.
    std::string sizeField;
    unsigned mode = 0644;
    std::string linkname;
    // "ustar" plus NUL and "00" is POSIX ustar; GNU tar writes "ustar " and " " plus NUL.
    std::string magic = std::string("ustar", 6);
    std::string version = "00";
    std::string prefix;
    checksum_form checksumForm = checksum_form::sevenDigits;
    checksum_sum checksumSum = checksum_sum::unsignedBytes;
    // Added to the sum before it is written: non-zero gives a checksum that does not match.
    int checksumError = 0;
};

// One 512-byte header block; dataSize fills the size field when fields.sizeField is empty.
std::string tarHeader(const tar_fields& fields, uint64_t dataSize = 0);

// The sum of a block's bytes with the chksum field taken as eight spaces.
uint32_t tarChecksum(const std::string& block, checksum_sum sum);

// An archive built entry by entry.
class tar_writer {
public:
    // A regular file: its header and its data in whole blocks, the last one padded with zeros.
    tar_writer& file(const std::string& name, const std::string& data, unsigned mode = 0644);
    tar_writer& directory(const std::string& name);
    // Any header, followed by data in whole blocks (none when data is empty).
    tar_writer& entry(const tar_fields& fields, const std::string& data = std::string());
    tar_writer& zeroBlocks(size_t count);
    // Bytes as they are, in no block layout.
    tar_writer& raw(const std::string& bytes);

    const std::string& bytes() const { return archive; }

private:
    std::string archive;
};

// The gzip member header (RFC 1952) with chosen flags and parts. Each optional part is written
// when its flag is set in flags, whatever else is chosen.
struct gzip_options {
    unsigned char id1 = 0x1f;
    unsigned char id2 = 0x8b;
    unsigned char method = 8;
    unsigned char flags = 0;
    std::string extra;   // FEXTRA (4): XLEN, then these bytes
    std::string name;    // FNAME (8): these bytes, then a zero byte
    std::string comment; // FCOMMENT (16): these bytes, then a zero byte
    // FHCRC (2): the low 16 bits of the CRC-32 of the header so far, plus this (non-zero: wrong).
    unsigned headerCrcError = 0;
};

const unsigned char gzipFhcrc = 2;
const unsigned char gzipFextra = 4;
const unsigned char gzipFname = 8;
const unsigned char gzipFcomment = 16;

std::string gzipHeader(const gzip_options& options = gzip_options());

// Raw deflate data of bytes. finish false ends with a sync flush instead of the final block: the
// data inflates completely, but the stream has not ended.
std::string rawDeflate(const std::string& bytes, bool finish = true);

// CRC-32 and length of the uncompressed bytes, little-endian.
std::string gzipTrailer(const std::string& bytes);

// One whole gzip member.
std::string gzipWrap(const std::string& bytes, const gzip_options& options = gzip_options());

} // namespace quon::test
