/*
 * Builds tar headers, archives and gzip members byte by byte in strings. A tar header starts as a
 * zeroed block, gets its fields copied in at fixed offsets and is summed last, because the
 * checksum covers the other fields. tar_writer appends such headers and padded data to one growing
 * string. A gzip member is header, raw deflate data and trailer joined in that order.
 */
#include "tests/support/tar_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace quon::test {

namespace {

const size_t block = 512;

// Offsets of the POSIX ustar header.
const size_t nameAt = 0, modeAt = 100, uidAt = 108, gidAt = 116, sizeAt = 124, mtimeAt = 136,
             chksumAt = 148, typeflagAt = 156, linknameAt = 157, magicAt = 257, versionAt = 263,
             unameAt = 265, gnameAt = 297, prefixAt = 345;

// A text shorter than width leaves the rest of the field as it was, which is zero because
// tarHeader starts from a zeroed block.
void put(std::string& header, size_t at, size_t width, const std::string& text) {
    std::memcpy(&header[at], text.data(), std::min(width, text.size()));
}

// digits is a minimum width, not a cut: octal(8, 3) gives "010", and a value that needs more
// digits comes back longer.
std::string octal(uint64_t value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string padded(const std::string& data) {
    std::string out(data);
    // Rounds up to whole blocks: 6 bytes become 512, 512 stay 512, and empty data stays empty.
    out.resize((data.size() + block - 1) / block * block, '\0');
    return out;
}

std::string littleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return out;
}

uint32_t crc32Of(const std::string& bytes) {
    // The inner call with a null pointer returns zlib's starting value for the CRC.
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0),
                                       reinterpret_cast<const Bytef*>(bytes.data()),
                                       static_cast<uInt>(bytes.size())));
}

} // namespace

uint32_t tarChecksum(const std::string& header, checksum_sum sum) {
    uint32_t total = 0;
    for (size_t i = 0; i < block; ++i) {
        // Counting the field as spaces gives the same sum before and after the checksum is written
        // into it.
        char c = (i >= chksumAt && i < chksumAt + 8) ? ' ' : header[i];
        // A byte of 0xC3 adds 195 as unsigned and -61 as signed; the negative value wraps in
        // uint32_t, which makes the addition a subtraction.
        total += sum == checksum_sum::unsignedBytes
                     ? static_cast<uint32_t>(static_cast<unsigned char>(c))
                     : static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return total;
}

std::string tarHeader(const tar_fields& fields, uint64_t dataSize) {
    std::string header(block, '\0');
    put(header, nameAt, 100, fields.name);
    put(header, modeAt, 8, octal(fields.mode, 7));
    put(header, uidAt, 8, octal(0, 7));
    put(header, gidAt, 8, octal(0, 7));
    // A given sizeField replaces the real length, so the header can disagree with the data that
    // entry appends after it.
    put(header, sizeAt, 12, fields.sizeField.empty() ? octal(dataSize, 11) : fields.sizeField);
    put(header, mtimeAt, 12, octal(1700000000, 11));
    header[typeflagAt] = fields.typeflag;
    put(header, linknameAt, 100, fields.linkname);
    put(header, magicAt, 6, fields.magic);
    put(header, versionAt, 2, fields.version);
    put(header, unameAt, 32, "root");
    put(header, gnameAt, 32, "root");
    put(header, prefixAt, 155, fields.prefix);

    uint32_t sum = tarChecksum(header, fields.checksumSum) + fields.checksumError;
    std::string text;
    switch (fields.checksumForm) {
    case checksum_form::sixDigits:
        // The length of 2 is needed because a plain literal would end at its NUL. Six digits hold
        // any unsigned sum: the greatest is 504 * 255 + 8 * 32 = 128776, below 8^6 = 262144.
        text = octal(sum, 6) + std::string("\0 ", 2);
        break;
    case checksum_form::sevenDigits:
        text = octal(sum, 7);
        break;
    case checksum_form::spacePadded:
        // A sum of 4000 is 7640 in octal, so three spaces go before it. The min keeps the
        // subtraction from wrapping when there are more than seven digits.
        text = std::string(7 - std::min<size_t>(7, octal(sum, 1).size()), ' ') + octal(sum, 1);
        break;
    case checksum_form::fullField:
        text = octal(sum, 8);
        break;
    }
    // Reached when the sum falls below zero: -1 wraps to 37777777777, eleven digits.
    if (text.size() > 8) {
        throw std::logic_error("checksum does not fit its field");
    }
    put(header, chksumAt, 8, text); // the rest of the field stays NUL
    return header;
}

tar_writer& tar_writer::file(const std::string& name, const std::string& data, unsigned mode) {
    tar_fields fields(name);
    fields.mode = mode;
    return entry(fields, data);
}

tar_writer& tar_writer::directory(const std::string& name) {
    tar_fields fields(name, '5');
    fields.mode = 0755;
    return entry(fields);
}

tar_writer& tar_writer::entry(const tar_fields& fields, const std::string& data) {
    archive += tarHeader(fields, data.size());
    archive += padded(data);
    return *this;
}

tar_writer& tar_writer::zeroBlocks(size_t count) {
    archive.append(count * block, '\0');
    return *this;
}

tar_writer& tar_writer::raw(const std::string& bytes) {
    archive += bytes;
    return *this;
}

std::string gzipHeader(const gzip_options& options) {
    std::string header;
    header.push_back(static_cast<char>(options.id1));
    header.push_back(static_cast<char>(options.id2));
    header.push_back(static_cast<char>(options.method));
    header.push_back(static_cast<char>(options.flags));
    header += littleEndian(1700000000, 4); // MTIME
    header.push_back('\0');                // XFL
    header.push_back('\3');                // OS: Unix
    // The optional parts must follow in this order, which RFC 1952 fixes. The header CRC comes
    // last because it covers all the bytes before it.
    if (options.flags & gzipFextra) {
        header += littleEndian(static_cast<uint32_t>(options.extra.size()), 2);
        header += options.extra;
    }
    if (options.flags & gzipFname) {
        header += options.name;
        header.push_back('\0');
    }
    if (options.flags & gzipFcomment) {
        header += options.comment;
        header.push_back('\0');
    }
    if (options.flags & gzipFhcrc) {
        header += littleEndian((crc32Of(header) + options.headerCrcError) & 0xFFFF, 2);
    }
    return header;
}

std::string rawDeflate(const std::string& bytes, bool finish) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // Negative window bits make zlib write raw deflate data, without a header or trailer of its
    // own that would clash with the gzip ones.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    int flush = finish ? Z_FINISH : Z_SYNC_FLUSH;
    int result;
    // With Z_FINISH, Z_OK means that more output is waiting and Z_STREAM_END ends the loop. A sync
    // flush is complete once a call leaves space in piece.
    do {
        char piece[16384];
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        result = deflate(&z, flush);
        out.append(piece, sizeof piece - z.avail_out);
    } while (finish ? result == Z_OK : z.avail_out == 0);
    deflateEnd(&z);
    if (finish && result != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

std::string gzipTrailer(const std::string& bytes) {
    return littleEndian(crc32Of(bytes), 4) + littleEndian(static_cast<uint32_t>(bytes.size()), 4);
}

std::string gzipWrap(const std::string& bytes, const gzip_options& options) {
    return gzipHeader(options) + rawDeflate(bytes) + gzipTrailer(bytes);
}

} // namespace quon::test
