/*
 * Checks inflating and deflating stream buffers against in-memory sources and targets, with zlib
 * called directly as the independent judge. string_source hands compressed bytes to inflatebuf or
 * izstream in pieces of a chosen size, and string_target collects what ozstream produces or cuts
 * it short. Test data comes from seeded or counted generators, so a failure repeats with the same
 * bytes. The flag true stands for gzip on the writing side and for raw deflate data on the reading
 * side, so a gzip header has to be removed before the rest is inflated. An ozstream completes its
 * data in finish or in its destructor, so output is judged only after one of them has run.
 */
#include "stream/zstream.h"

#include "stream/fstream.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quon {

// googletest finds this by argument-dependent lookup, which is why it stands in quon and not in
// the unnamed namespace below.
void PrintTo(inflate_ending ending, std::ostream* os) {
    // The enumerator's value is the index, so the names must stay in the order of the enum and
    // cover each of its values.
    const char* names[] = {"none", "complete", "corrupt", "truncated"};
    *os << names[static_cast<int>(ending)];
}

namespace {

// Hands out its bytes, at most piece of them per xsgetn call: small pieces make inflate stop in
// the middle of a code, often without producing anything.
class string_source : public streambuf {
public:
    // piece must be at least 1: with 0 each read would return 0, just as at the end of the bytes.
    explicit string_source(std::string bytes, size_t piece = SIZE_MAX)
        : bytes(std::move(bytes)), piece(piece) {}

    int xsgetn(char* s, int n) override {
        // std::min over a list needs one common type, hence the cast of n. At the end the last
        // term is 0, and so is each further read.
        size_t count = std::min({static_cast<size_t>(n), piece, bytes.size() - pos});
        std::memcpy(s, bytes.data() + pos, count);
        pos += count;
        return static_cast<int>(count);
    }

private:
    std::string bytes;
    size_t piece;
    size_t pos = 0;
};

// Keeps what it is given, up to room bytes in all.
class string_target : public streambuf {
public:
    std::string bytes;
    size_t room = SIZE_MAX;

    int xsputn(const char* s, int n) override {
        // The subtraction must not wrap around, so a test may set room only to a value not below
        // the bytes already held.
        size_t count = std::min(static_cast<size_t>(n), room - bytes.size());
        bytes.append(s, count);
        return static_cast<int>(count);
    }
    // -1 carries no byte and is refused without touching bytes. Any other value goes through
    // xsputn, so that room limits single bytes too.
    int overflow(int c) override {
        char byte = static_cast<char>(c);
        return c != -1 && xsputn(&byte, 1) == 1 ? c : -1;
    }
};

// Random stretches between repeated ones, so that the compressor finds both literals and matches.
std::string mixedData(size_t n, unsigned seed) {
    // The standard fixes the sequence mt19937 gives for a seed, so the same n and seed give the
    // same bytes everywhere. The generator is drawn from per byte only in a random stretch;
    // changing the order of the draws changes all data that follows.
    std::mt19937 random(seed);
    const std::string phrase = "quon updater package data ";
    std::string data;
    while (data.size() < n) {
        size_t run = 1 + random() % 700;
        bool repeated = random() % 2 == 0;
        for (size_t i = 0; i < run; ++i) {
            data += repeated ? phrase[i % phrase.size()] : static_cast<char>(random());
        }
    }
    data.resize(n);
    return data;
}

// Numbered lines: compresses well enough that one source read holds all of it, so every refill
// fills the whole get area.
std::string lineData(size_t n) {
    std::string data;
    for (int i = 1; data.size() < n; ++i) {
        data += "line " + std::to_string(i) + "\n";
    }
    // The loop stops at or past n, so the last line is usually cut in the middle.
    data.resize(n);
    return data;
}

// Raw deflate data, one part per piece: every part but the last ends with a sync flush, so it is
// byte-aligned and the next part begins with a block header; the last part ends the data.
std::vector<std::string> deflateParts(const std::vector<std::string>& pieces) {
    z_stream z{};
    // Negative window bits make zlib write bare deflate data, without header or checksum, using
    // the full 32 KB window.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::string> parts;
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string part;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pieces[i].data()));
        z.avail_in = static_cast<uInt>(pieces[i].size());
        int flush = i + 1 < pieces.size() ? Z_SYNC_FLUSH : Z_FINISH;
        char out[4096];
        // A full out may mean that zlib holds more output, so deflate is called again with the
        // same flush value until it leaves room. Only then may the next piece be handed in.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            part.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
        parts.push_back(part);
    }
    deflateEnd(&z);
    return parts;
}

std::string deflateRaw(const std::string& data) {
    return deflateParts({data})[0];
}

// What an ozstream over a memory target makes of data.
std::string compressed(const std::string& data, bool gzip) {
    string_target target;
    ostream out(&target);
    {
        // The inner scope matters: the destructor of z writes the end of the data, so target.bytes
        // is complete only after it. out and target are declared outside because they must outlive
        // z.
        ozstream z(out, gzip);
        if (!data.empty()) {
            z.write(data.data(), data.size());
        }
        EXPECT_TRUE(z.good());
    }
    return target.bytes;
}

// zlib's own reading of a gzip member, trailer checks included; "!" + the error when it fails.
std::string gunzip(const std::string& member) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept only the gzip format and check the CRC and
    // length at its end.
    inflateInit2(&z, 16 + 15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
    z.avail_in = static_cast<uInt>(member.size());
    std::string data;
    int result;
    // Input that stops early ends the loop as well: inflate then makes no progress and returns an
    // error instead of Z_OK.
    do {
        char out[4096];
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        result = inflate(&z, Z_NO_FLUSH);
        data.append(out, sizeof out - z.avail_out);
    } while (result == Z_OK);
    // Bytes left over after the member count as a failure too. In that case the result is "!1",
    // since Z_STREAM_END is 1.
    bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? data : "!" + std::to_string(result);
}

// Reads readSize bytes at a time until a read comes back short.
std::string readAll(streambuf& in, int readSize) {
    std::vector<char> chunk(static_cast<size_t>(readSize));
    std::string data;
    int n;
    // When the length is a multiple of readSize, one more read returns 0 and ends the loop: 1024
    // bytes in reads of 512 take three calls. readSize must not be 0, because a read of 0 would
    // then never count as short.
    do {
        n = in.xsgetn(chunk.data(), readSize);
        data.append(chunk.data(), static_cast<size_t>(n));
    } while (n == readSize);
    return data;
}

// Long byte strings compared without printing them whole.
testing::AssertionResult sameBytes(const std::string& got, const std::string& expected) {
    size_t common = std::min(got.size(), expected.size());
    size_t i = 0;
    while (i < common && got[i] == expected[i]) {
        ++i;
    }
    // Equal common bytes are not enough, as one string may be the beginning of the other. The
    // reported position is then the length of the shorter one.
    if (i == common && got.size() == expected.size()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "got " << got.size() << " bytes, expected "
                                       << expected.size() << "; first difference at " << i;
}

// The buffers return bytes as 0 to 255, so a plain char would compare unequal from 0x80 on where
// char is signed.
int byteAt(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

const size_t fullReads = SIZE_MAX; // the source gives all that inflatebuf asks for

TEST(InflateBuf, DeliversEverythingWhateverTheReadAndSourcePieces) {
    const std::string big = mixedData(100 * 1024, 1);
    // With nothing after the data, inflate fills the get area from the last input and still holds
    // 15 bytes of output.
    const std::string zeros(4111, '\0');
    // substr(10) removes the fixed gzip header but leaves the 8-byte trailer, so the first set has
    // bytes behind its deflate data while the other two stop right at its end.
    const struct {
        const char* name;
        std::string data;
        std::string deflated;
    } sets[] = {
        {"100 KB through ozstream", big, compressed(big, true).substr(10)},
        {"100 KB raw, nothing after it", big, deflateRaw(big)},
        {"4111 zeros raw, nothing after it", zeros, deflateRaw(zeros)},
    };
    for (const auto& set : sets) {
        for (size_t piece : {fullReads, size_t{1}, size_t{5}}) {
            // The sizes lie below, at and above the 4096 bytes inflated at a time, so one read may
            // use part of a get area, exactly one, or more than one.
            for (int readSize : {1, 7, 512, 4096, 5000}) {
                SCOPED_TRACE(testing::Message() << set.name << ", source pieces " << piece
                                                << ", reads of " << readSize);
                string_source source(set.deflated, piece);
                inflatebuf in(&source, true);
                EXPECT_TRUE(sameBytes(readAll(in, readSize), set.data));
                EXPECT_EQ(in.ending(), inflate_ending::complete);
                char more[16];
                EXPECT_EQ(in.xsgetn(more, sizeof more), 0);
            }
        }
    }
}

TEST(OzStream, GzipModeWritesOneCompleteMember) {
    for (const std::string& data : {std::string(), std::string("hello"), mixedData(20000, 3)}) {
        SCOPED_TRACE(testing::Message() << data.size() << " bytes");
        // Empty data is not written at all: the destructor alone makes the member.
        const std::string member = compressed(data, true);
        // 18 bytes are the 10-byte header and the 8-byte trailer; the deflate data between them
        // comes on top.
        ASSERT_GE(member.size(), 18u);
        EXPECT_EQ(member.substr(0, 3), "\x1f\x8b\x08");
        EXPECT_TRUE(sameBytes(gunzip(member), data));

        string_source source(member.substr(10));
        inflatebuf in(&source, true);
        EXPECT_TRUE(sameBytes(readAll(in, 512), data));
        EXPECT_EQ(in.ending(), inflate_ending::complete);
    }
}

TEST(InflateBuf, DataThatInflatesToNothingReadsAsEmpty) {
    // The source is not empty here: even for no data, deflate writes a final block. That is what
    // separates this case from an empty source, which ends as truncated.
    string_source source(deflateRaw(""));
    inflatebuf in(&source, true);
    char bytes[64];
    EXPECT_EQ(in.xsgetn(bytes, sizeof bytes), 0);
    EXPECT_EQ(in.sgetc(), -1);
    EXPECT_EQ(in.ending(), inflate_ending::complete);
}

TEST(InflateBuf, EndingTellsHowTheDataEnded) {
    const std::string first = mixedData(6000, 4);
    const std::string second = mixedData(3000, 5);
    const std::vector<std::string> parts = deflateParts({first, second});
    // The sync flush leaves the second part's block header in the lowest bits of its first byte.
    // All three are 1 in 0xff: the last-block flag, then type 3. The first part is untouched and
    // must still be delivered in full.
    std::string corrupt = parts[1];
    corrupt[0] = '\xff'; // the block header of the second part: reserved block type
    const struct {
        const char* name;
        std::string deflated;
        std::string data;
        inflate_ending ending;
    } cases[] = {
        {"whole", parts[0] + parts[1], first + second, inflate_ending::complete},
        {"cut after the first part", parts[0], first, inflate_ending::truncated},
        {"corrupt after the first part", parts[0] + corrupt, first, inflate_ending::corrupt},
        {"empty source", "", "", inflate_ending::truncated},
    };
    for (const auto& c : cases) {
        for (size_t piece : {fullReads, size_t{1}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", source pieces " << piece);
            string_source source(c.deflated, piece);
            istream sourceStream(&source);
            izstream in(sourceStream, true);
            EXPECT_EQ(in.ending(), inflate_ending::none);
            if (!c.data.empty()) {
                EXPECT_EQ(in.rdbuf()->sbumpc(), byteAt(c.data, 0));
                // The first part has 6000 bytes and one fill inflates 4096 of them, so the end
                // cannot have been met yet, whatever the case.
                EXPECT_EQ(in.ending(), inflate_ending::none);
            }
            // The first byte was taken above and is left out here. For empty data the offset stays
            // 0, because substr(1) on an empty string throws.
            EXPECT_TRUE(
                sameBytes(readAll(*in.rdbuf(), 512), c.data.substr(c.data.empty() ? 0 : 1)));
            EXPECT_EQ(in.ending(), c.ending);
            char more[16];
            EXPECT_EQ(in.rdbuf()->xsgetn(more, sizeof more), 0);
            EXPECT_EQ(in.rdbuf()->sgetc(), -1);
            EXPECT_EQ(in.ending(), c.ending);
            // Reading through rdbuf leaves the stream's state alone, even for corrupt data; only
            // ending() tells the cases apart.
            EXPECT_EQ(in.rdstate(), 0u);
        }
    }
}

TEST(InflateBuf, DataCutAnywhereGivesAPrefixAndEndsTruncated) {
    const std::string data = mixedData(50000, 6);
    const std::string deflated = deflateRaw(data);
    for (size_t cut : {size_t{1}, deflated.size() / 4, deflated.size() / 2, deflated.size() * 3 / 4,
                       deflated.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << deflated.size());
        string_source source(deflated.substr(0, cut));
        inflatebuf in(&source, true);
        std::string got = readAll(in, 4096);
        EXPECT_TRUE(sameBytes(got, data.substr(0, got.size())));
        // Without its last byte the data may still yield all of its output, as that byte can hold
        // nothing but the rest of the end code. A shorter result is therefore demanded only for
        // the earlier cuts, while the ending must be truncated for each.
        if (cut < deflated.size() - 1) {
            EXPECT_LT(got.size(), data.size());
        }
        EXPECT_EQ(in.ending(), inflate_ending::truncated);
    }
}

TEST(InflateBuf, NothingAfterTheDeflateDataIsInflated) {
    const std::string data = mixedData(9000, 7);
    const std::string deflated = deflateRaw(data);
    std::string trailer(8, '\0');
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    uint32_t size = static_cast<uint32_t>(data.size());
    // Both trailer values are stored with the lowest byte first: the length 9000 is 0x2328 and
    // becomes 28 23 00 00.
    for (int i = 0; i < 4; ++i) {
        trailer[i] = static_cast<char>(crc >> (8 * i));
        trailer[4 + i] = static_cast<char>(size >> (8 * i));
    }
    // The explicit length of 14 is needed because the literal starts with a zero byte, where a
    // construction without it would stop at once. It takes in the literal's terminating zero as
    // well.
    const struct {
        const char* name;
        std::string after;
    } cases[] = {
        {"the gzip trailer", trailer},
        {"trailing bytes", std::string("\x00\xff garbage \x03\x00", 14)},
        {"a second gzip member", compressed("another member", true)},
        {"more random bytes than one source read", mixedData(10000, 8)},
    };
    for (const auto& c : cases) {
        for (size_t piece : {fullReads, size_t{1}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", source pieces " << piece);
            string_source source(deflated + c.after, piece);
            inflatebuf in(&source, true);
            EXPECT_TRUE(sameBytes(readAll(in, 1000), data));
            EXPECT_EQ(in.ending(), inflate_ending::complete);
            char more[16];
            EXPECT_EQ(in.xsgetn(more, sizeof more), 0);
        }
    }
}

TEST(InflateBuf, TheLastByteReadCanBeSteppedBackOverAfterARefill) {
    const std::string data = mixedData(10000, 9) + lineData(10000);
    for (size_t piece : {fullReads, size_t{1}}) {
        SCOPED_TRACE(testing::Message() << "source pieces " << piece);
        string_source source(deflateRaw(data), piece);
        inflatebuf in(&source, true);
        size_t i = 0;
        int refills = 0;
        for (;;) {
            // An empty get area marks the border between two fills. sgetc then loads the next one
            // without consuming anything, so i still names the byte to be read.
            if (in.in_avail() == 0) {
                if (in.sgetc() == -1) {
                    break;
                }
                if (i == 0) {
                    EXPECT_EQ(in.sungetc(), -1);
                } else {
                    ++refills;
                    // Exactly one byte from before the refill is kept. The first step back reaches
                    // it, the second must fail, and sbumpc returns to the position the loop counts
                    // on.
                    ASSERT_EQ(in.sungetc(), byteAt(data, i - 1)) << "refill after byte " << i;
                    ASSERT_EQ(in.sungetc(), -1);
                    ASSERT_EQ(in.sbumpc(), byteAt(data, i - 1));
                }
            }
            ASSERT_EQ(in.sbumpc(), byteAt(data, i));
            ++i;
        }
        EXPECT_EQ(i, data.size());
        EXPECT_GE(refills, 2);

        // The end leaves the last get area as it was, down to the byte kept before it.
        size_t back = 0;
        int c;
        while ((c = in.sungetc()) != -1) {
            ++back;
            // This check comes before the index below is computed, which would wrap around if more
            // bytes came back than were ever read.
            ASSERT_LE(back, data.size());
            ASSERT_EQ(c, byteAt(data, data.size() - back)) << back << " bytes back";
        }
        EXPECT_GE(back, 2u);
    }
}

TEST(InflateBuf, SeeksOnlyForwardByReading) {
    const std::string data = lineData(10000);
    const int endOfData = static_cast<int>(data.size());
    // Each case first reads 100 bytes, which inflates the first 4096.
    const struct {
        int off;
        int dir;
        // What seekoff returns is the number of bytes inflated so far, not the read position.
        // Skipping 1000 from byte 100 stays within the first fill and gives 4096; skipping 5000
        // reaches byte 5100, needs a second fill and gives 8192.
        int result;
        int next; // the byte read next, as an index into data; -1 for the end
    } cases[] = {
        // from the end
        {0, 2, -1, 100},
        {-10, 2, -1, 100},
        // from the start: below what has been inflated, else skips offset - inflated
        {50, 0, -1, 100},
        {4095, 0, -1, 100},
        {4096, 0, 4096, 100},
        {4196, 0, 4096, 200},
        // from the current byte
        {0, 1, 4096, 100},
        {1000, 1, 4096, 1100},
        {5000, 1, 8192, 5100},
        {9900, 1, endOfData, -1}, // exactly to the end
        {9901, 1, -1, -1},        // beyond the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seekoff(" << c.off << ", " << c.dir << ")");
        string_source source(deflateRaw(data));
        inflatebuf in(&source, true);
        char first[100];
        ASSERT_EQ(in.xsgetn(first, sizeof first), 100);
        EXPECT_EQ(in.seekoff(c.off, c.dir, 0), c.result);
        // A refused seek leaves the position at byte 100. One beyond the end has read everything
        // before it fails, so nothing is left afterwards.
        EXPECT_EQ(in.sgetc(), c.next == -1 ? -1 : byteAt(data, static_cast<size_t>(c.next)));
    }

    string_source source(deflateRaw(data));
    inflatebuf in(&source, true);
    // Nothing is inflated yet, so the whole 300 bytes are skipped, and that fills the get area
    // with 4096. Position 200 then lies below what has been inflated and is refused, although its
    // byte was delivered moments ago.
    EXPECT_EQ(in.seekpos(300, 0), 4096);
    EXPECT_EQ(in.sgetc(), byteAt(data, 300));
    EXPECT_EQ(in.seekpos(200, 0), -1);
}

TEST(InflateBuf, WritingTakesNothing) {
    const std::string data = "some inflated text";
    string_source source(deflateRaw(data));
    inflatebuf in(&source, true);
    EXPECT_EQ(in.sputc('x'), -1);
    EXPECT_EQ(in.xsputn("abc", 3), 0);
    EXPECT_EQ(readAll(in, 64), data);
}

TEST(OzStream, FinishCompletesTheDataAndFailsEveryLaterFlush) {
    string_target target;
    ostream out(&target);
    std::string member;
    {
        ozstream z(out, true);
        z << "abc";
        EXPECT_TRUE(z.finish());
        // The copy is taken while z is still open, which shows that finish alone completes the
        // member. The comparison after the scope shows that neither the later writes nor the
        // destructor add to it.
        member = target.bytes;
        EXPECT_EQ(gunzip(member), "abc");

        streambuf* buffer = z.rdbuf();
        // The put area still stores bytes after finish. 4095 of them fit, and the next one calls
        // overflow, where the failure first shows.
        for (int i = 0; i < 4095; ++i) {
            ASSERT_EQ(buffer->sputc('z'), 'z') << "byte " << i;
        }
        EXPECT_EQ(buffer->sputc('z'), -1);
        EXPECT_EQ(buffer->sync(), -1);
        EXPECT_FALSE(z.finish());
        z << "more";
        EXPECT_TRUE(z.rdstate() & ios::badbit);
    }
    EXPECT_EQ(target.bytes, member);
}

TEST(OzStream, StoredModeRoundTripsThroughZlibWrappedInflation) {
    const std::string data = mixedData(100 * 1024, 11);
    const std::string stored = compressed(data, false);
    EXPECT_EQ(stored.substr(0, 2), "\x78\x01"); // zlib header of level 0
    EXPECT_GT(stored.size(), data.size());
    // Stored blocks hold their bytes unchanged, but block headers stand between them. The search
    // therefore uses a stretch of 2000 bytes, not the whole data, which would be interrupted.
    EXPECT_NE(stored.find(data.substr(50000, 2000)), std::string::npos); // stored, not compressed

    for (int readSize : {1, 4096, 5000}) {
        SCOPED_TRACE(testing::Message() << "reads of " << readSize);
        string_source source(stored);
        istream sourceStream(&source);
        izstream in(sourceStream, false);
        EXPECT_TRUE(sameBytes(readAll(*in.rdbuf(), readSize), data));
        EXPECT_EQ(in.ending(), inflate_ending::complete);
    }
}

TEST(OzStream, AShortWriteToTheTargetFails) {
    const std::string big = mixedData(10000, 12);
    for (bool gzip : {true, false}) {
        SCOPED_TRACE(gzip ? "gzip" : "stored");
        {
            // The target is declared first so that it is destroyed last: the destructor of z may
            // still write to it.
            string_target target;
            target.room = 1; // less than either header
            ostream out(&target);
            ozstream z(out, gzip);
            z << "hello";
            EXPECT_TRUE(z.good()); // still in the put area
            EXPECT_EQ(z.rdbuf()->sync(), -1);
            EXPECT_EQ(z.rdbuf()->sync(), -1); // the compressor has taken the bytes already
            // The direct sync calls only return -1 to the caller. flush is what turns such a
            // result into badbit on the stream.
            z.flush();
            EXPECT_TRUE(z.rdstate() & ios::badbit);
            EXPECT_FALSE(z.finish());
        }
        {
            string_target target;
            target.room = 1;
            ostream out(&target);
            ozstream z(out, gzip);
            z.write(big.data(), big.size()); // more than the put area: overflow fails
            EXPECT_TRUE(z.rdstate() & ios::badbit);
        }
    }
}

TEST(ZStream, AStreamWithoutABufferReadsAsEmptyOrTakesNothing) {
    istream noSource(nullptr);
    izstream in(noSource, true);
    char bytes[16];
    EXPECT_EQ(in.rdbuf()->xsgetn(bytes, sizeof bytes), 0);
    EXPECT_EQ(in.rdbuf()->sgetc(), -1);
    EXPECT_EQ(in.ending(), inflate_ending::truncated);

    ostream noTarget(nullptr);
    ozstream out(noTarget, true);
    out << "abc";
    // Three bytes would fit in the put area, yet the stream is bad right away, unlike the one
    // above whose target merely has too little room.
    EXPECT_TRUE(out.rdstate() & ios::badbit);
    EXPECT_FALSE(out.finish());
}

TEST(IzStream, ReadsAFileCompressedByGzip) {
    const std::filesystem::path fixtures = QUON_FIXTURES;
    const std::string expected = test::readFile(fixtures / "sample.txt");
    // Binary mode is needed because text mode may translate line ends, which would damage
    // compressed bytes.
    ifstream file(test::windowsForm(fixtures / "sample.txt.gz").c_str(), ios::binary);
    ASSERT_FALSE(file.fail());
    char header[10];
    // Reading the header moves the file on to the deflate data, and izstream continues from there.
    // Ten bytes suffice only because the flags byte checked next is 0, so no optional fields
    // follow.
    ASSERT_EQ(file.rdbuf()->xsgetn(header, sizeof header), 10);
    EXPECT_EQ(std::string(header, 4), std::string("\x1f\x8b\x08\x00", 4)); // FLG 0: no name
    izstream in(file, true);
    EXPECT_TRUE(sameBytes(readAll(*in.rdbuf(), 512), expected));
    EXPECT_EQ(in.ending(), inflate_ending::complete);
}

} // namespace
} // namespace quon
