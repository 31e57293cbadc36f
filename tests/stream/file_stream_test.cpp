/*
 * Tests the file buffers and the streams that open files on them. A packet pipe shows how output
 * is divided into writes, while files in a temporary directory show contents, positions and
 * failures. Output stays in the buffer until it fills, a large request arrives, a seek is made or
 * the stream ends, so the tests close an output stream in an inner scope before they read its
 * file. The input tests share a fixture that reopens the same known bytes for each case.
 */
#include "stream/fstream.h"
#include "stream/ifilebuf.h"
#include "stream/ofilebuf.h"

#include "base/string.h"
#include "platform/crt.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/packet_pipe.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace quon {
namespace {

using test::bytePattern;
using test::readFile;
using test::sizes;
using test::temp_dir;
using test::writeFile;

const unsigned extractMode = 36;  // binary and bit 32, as the extractor opens member files
const unsigned downloadMode = 52; // binary, out and bit 32, as the download opens the package

// Requests of 128 bytes or more skip the buffer, but what is already held goes first to keep the
// order: 100 then 200 gives writes of 100 and 200. Smaller requests are split at the 256-byte
// limit: after two of 120, the third adds 16 bytes to complete a block and leaves 104 for the
// destructor. A total of 255 stays in the buffer, and 256 leaves at once.
TEST(Ofilebuf, SmallWritesCollectAndLargeOnesGoStraightThrough) {
    struct row {
        std::vector<int> requests;
        // The _write calls made during each request, and then by the destructor.
        std::vector<std::vector<size_t>> writesDuring;
        std::vector<size_t> writesAtDestruction;
    };
    const row rows[] = {
        {{100, 200}, {{}, {100, 200}}, {}},
        {{100, 100, 100}, {{}, {}, {256}}, {44}},
        {{120, 120, 120}, {{}, {}, {256}}, {104}},
        {{127}, {{}}, {127}},
        {{128}, {{128}}, {}},
        {{255}, {{255}}, {}},
        {{127, 127, 1}, {{}, {}, {}}, {255}},
        {{127, 127, 2}, {{}, {}, {256}}, {}},
        {{1, 600}, {{}, {1, 600}}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.requests));
        test::packet_pipe pipe;
        auto buffer = std::make_unique<ofilebuf>(pipe.writeDescriptor());
        // The requests take consecutive slices of this one pattern, so a lost, repeated or
        // reordered byte shows when the joined packets are compared with its beginning.
        std::string all = bytePattern(1000);
        std::string written;
        size_t offset = 0;
        for (size_t i = 0; i < r.requests.size(); ++i) {
            int n = r.requests[i];
            EXPECT_EQ(buffer->xsputn(all.data() + offset, n), n);
            offset += static_cast<size_t>(n);
            std::vector<std::string> packets = pipe.packets();
            EXPECT_EQ(sizes(packets), r.writesDuring[i]) << "request " << i;
            for (const std::string& p : packets) {
                written += p;
            }
        }
        // Destruction is the last chance for buffered bytes to leave, and its packets are compared
        // separately from those of the requests.
        buffer.reset();
        std::vector<std::string> packets = pipe.packets();
        EXPECT_EQ(sizes(packets), r.writesAtDestruction);
        for (const std::string& p : packets) {
            written += p;
        }
        EXPECT_EQ(written, all.substr(0, offset));
    }
}

TEST(Ofilebuf, AFailingWriteGivesAShortCount) {
    temp_dir dir;
    writeFile(dir.path() / "read-only", "kept");
    // Opened only for reading, so the descriptor is valid but each _write on it fails.
    int fd = _open(dir.windowsPath("read-only").c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_NE(fd, -1);
    {
        ofilebuf buffer(fd);
        std::string text = bytePattern(300);
        // At 200 bytes the request bypasses the buffer and meets the failing write directly. The
        // 100 bytes after it are accepted, as nothing is written until the sync.
        EXPECT_EQ(buffer.xsputn(text.data(), 200), 0);
        EXPECT_EQ(buffer.xsputn(text.data(), 100), 100); // only buffered
        EXPECT_EQ(buffer.sync(), -1);
        // Moving in a read-only file would work by itself; it is the flush before the seek that
        // fails.
        EXPECT_EQ(buffer.seekoff(0, SEEK_CUR, ios::out), -1);

        ostream os(&buffer);
        os << string(text.data(), text.size());
        EXPECT_EQ(os.rdstate(), ios::badbit);
    }
    // The buffer's scope has ended, so its destructor ran while the descriptor was still open.
    _close(fd);
    EXPECT_EQ(readFile(dir.path() / "read-only"), "kept");
}

// Without ios::app an existing file loses its contents, and with it the text lands behind them.
// With extractMode a missing file is created either way.
TEST(Ofstream, TruncatesOrAppendsAndCreates) {
    struct row {
        unsigned mode;
        bool exists;
        std::string expected;
    };
    const row rows[] = {
        {extractMode, true, "new"},  {extractMode | ios::app, true, "old contentsnew"},
        {downloadMode, true, "new"}, {downloadMode | ios::app, true, "old contentsnew"},
        {extractMode, false, "new"}, {extractMode | ios::app, false, "new"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << (r.exists ? ", existing" : ""));
        temp_dir dir;
        fs::path path = dir.path() / "file.bin";
        if (r.exists) {
            writeFile(path, "old contents");
        }
        {
            // Three bytes stay in the buffer, so the file has its contents only after this scope
            // has destroyed the stream.
            ofstream os(dir.windowsPath("file.bin").c_str(), r.mode);
            EXPECT_TRUE(os.good());
            os << "new";
        }
        EXPECT_EQ(readFile(path), r.expected);
        // A new file is not read-only.
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
    }
}

TEST(Ofstream, WritesEveryByteUnchanged) {
    temp_dir dir;
    std::string text = bytePattern(1000);
    {
        ofstream os(dir.windowsPath("file.bin").c_str(), extractMode);
        // Ten does not divide 256: 25 insertions hold 250 bytes, and the next one is split after
        // 6. Three blocks make 768 bytes, and the last 232 leave when the stream closes.
        for (size_t i = 0; i < text.size(); i += 10) {
            os << string(text.data() + i, 10);
        }
        EXPECT_TRUE(os.good());
    }
    EXPECT_EQ(readFile(dir.path() / "file.bin"), text);
}

// Each seek writes the held bytes at the old position before it moves; otherwise "hello" would
// land wherever the seek ended. The first seek goes back to 0, where "J" gives "Jello", and the
// second goes to offset 4, where "y" gives "Jelly".
TEST(Ofstream, SeeksFlushFirst) {
    temp_dir dir;
    {
        ofstream os(dir.windowsPath("file.txt").c_str(), extractMode);
        os << "hello";
        EXPECT_EQ(os.tellp(), 5);
        os.seekp(0);
        os << "J";
        os.seekp(-1, SEEK_END);
        os << "y";
        EXPECT_EQ(os.tellp(), 5);
        EXPECT_EQ(os.rdstate(), 0u);
    }
    EXPECT_EQ(readFile(dir.path() / "file.txt"), "Jelly");
}

// The end of input bit alone is enough to make the stream not good, so its destructor leaves the 8
// held bytes unwritten. Opening has already created the file, which stays empty.
TEST(Ofstream, AStreamThatWentBadDropsWhatItHolds) {
    temp_dir dir;
    {
        ofstream os(dir.windowsPath("file.txt").c_str(), extractMode);
        os << "buffered";
        os.setstate(ios::eofbit);
    }
    EXPECT_EQ(readFile(dir.path() / "file.txt"), "");
}

TEST(FileStreams, AFailedOpenLeavesNoBuffer) {
    temp_dir dir;
    // Opening for input must not create the file, and the failure shows both as badbit and as a
    // null buffer.
    ifstream missing(dir.windowsPath("missing").c_str(), extractMode);
    EXPECT_EQ(missing.rdstate(), ios::badbit);
    EXPECT_EQ(missing.rdbuf(), nullptr);

    ofstream nowhere(dir.windowsPath("missing\\file").c_str(), extractMode);
    EXPECT_EQ(nowhere.rdstate(), ios::badbit);
    EXPECT_EQ(nowhere.rdbuf(), nullptr);
    // With no buffer behind the stream, only its bad state keeps these insertions from using a
    // null pointer.
    nowhere << "ignored" << endl;
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(FileStreams, NamesOutsideTheAnsiCodePage) {
    temp_dir dir;
    // Accented Latin letters, the euro sign and Cyrillic letters do not occur together in any
    // single-byte Windows code page, so the name survives only if it reaches the file system as
    // UTF-16.
    const std::string name = "\xc3\xbcn\xc3\xaf\xe2\x82\xac-\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt";
    {
        ofstream os(dir.windowsPath(name).c_str(), extractMode);
        ASSERT_TRUE(os.good());
        os << "contents";
    }
    // The directory is listed because opening the file again by the same name would also succeed
    // if both opens garbled it in the same way.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().u8string());
    }
    EXPECT_EQ(names, std::vector<std::string>{name});
    EXPECT_EQ(readFile(dir.path() / fs::u8path(name)), "contents");

    ifstream in(dir.windowsPath(name).c_str(), extractMode);
    ASSERT_NE(in.rdbuf(), nullptr);
    // Zeroed, so the 8 bytes read are followed by the terminator the string comparison needs.
    char got[16] = {};
    EXPECT_EQ(in.rdbuf()->xsgetn(got, sizeof got), 8);
    EXPECT_STREQ(got, "contents");
}

// A 1000-byte file (or a shorter one) opened through an ifstream.
class IfilebufTest : public testing::Test {
protected:
    // Destroys the previous stream before rewriting the file, so a reference from an earlier call
    // must not be used after the next one.
    streambuf& open(size_t length = 1000) {
        stream.reset();
        writeFile(dir.path() / "data", text.substr(0, length));
        stream = std::make_unique<ifstream>(dir.windowsPath("data").c_str(), extractMode);
        EXPECT_TRUE(stream->good());
        return *stream->rdbuf();
    }

    // The buffer returns bytes as 0 to 255. Without the cast, a signed char of 0xFF would compare
    // as -1, the value that means the end.
    int byteAt(size_t i) const { return static_cast<unsigned char>(text[i]); }

    // Declared before the stream and so destroyed after it, which lets the open file go before its
    // directory is removed.
    temp_dir dir;
    std::string text = bytePattern(1000);
    std::unique_ptr<ifstream> stream;
};

TEST_F(IfilebufTest, ALargeReadGoesStraightThroughAndKeepsOneByteToStepBack) {
    streambuf& in = open();
    std::string got(500, 0);
    EXPECT_EQ(in.xsgetn(got.data(), 500), 500);
    EXPECT_EQ(got, text.substr(0, 500));
    // Nothing was read ahead into the buffer.
    EXPECT_EQ(in.in_avail(), 0);
    EXPECT_EQ(in.seekoff(0, SEEK_CUR, ios::out), 500);
    in.seekpos(500, ios::out);
    EXPECT_EQ(in.sbumpc(), byteAt(500));

    // Reopened, because the seek above has moved the position. Only byte 499 is kept after the
    // direct read, so a second step back fails, and reading then goes on across the join to byte
    // 500.
    streambuf& again = open();
    again.xsgetn(got.data(), 500);
    EXPECT_EQ(again.sungetc(), byteAt(499));
    EXPECT_EQ(again.sungetc(), -1);
    EXPECT_EQ(again.sbumpc(), byteAt(499));
    EXPECT_EQ(again.sbumpc(), byteAt(500));
}

TEST_F(IfilebufTest, ALargeReadFirstDrainsWhatIsBuffered) {
    streambuf& in = open();
    // Taking one byte fills the buffer. The large read must use up those bytes before it turns to
    // the file, so it covers 1 to 500.
    EXPECT_EQ(in.sbumpc(), byteAt(0));
    std::string got(500, 0);
    EXPECT_EQ(in.xsgetn(got.data(), 500), 500);
    EXPECT_EQ(got, text.substr(1, 500));
    EXPECT_EQ(in.sbumpc(), byteAt(501));
}

// A refill falls at byte 240, as the next test shows, so the third request, for bytes 200 to 299,
// has to join the end of one block to the start of the next.
TEST_F(IfilebufTest, SmallReadsCrossRefills) {
    streambuf& in = open();
    std::string got;
    for (int i = 0; i < 10; ++i) {
        char part[100];
        ASSERT_EQ(in.xsgetn(part, 100), 100);
        got.append(part, 100);
    }
    EXPECT_EQ(got, text);
    EXPECT_EQ(in.sgetc(), -1);
}

// The refill at byte 240 carries byte 239 over in front of the new data. Older bytes are gone, so
// one step back works and a second gives -1.
TEST_F(IfilebufTest, ARefillKeepsTheLastByteToStepBack) {
    streambuf& in = open();
    for (size_t i = 0; i < 240; ++i) {
        ASSERT_EQ(in.sbumpc(), byteAt(i));
    }
    EXPECT_EQ(in.sgetc(), byteAt(240)); // refills
    EXPECT_EQ(in.sungetc(), byteAt(239));
    EXPECT_EQ(in.sungetc(), -1);
    EXPECT_EQ(in.sbumpc(), byteAt(239));
    EXPECT_EQ(in.sbumpc(), byteAt(240));
}

// The file itself is read further ahead than the caller has got, so a relative seek must count
// from the 10 bytes delivered: 5 forward gives 15, not an offset from the end of the block.
// Reading a byte afterwards shows that the old read-ahead was dropped.
TEST_F(IfilebufTest, PositionsCountDeliveredBytes) {
    struct row {
        const char* name;
        int off;
        int dir;
        int position;
    };
    const row rows[] = {
        {"current", 0, SEEK_CUR, 10},    {"forward", 5, SEEK_CUR, 15},
        {"back", -10, SEEK_CUR, 0},      {"from start", 700, SEEK_SET, 700},
        {"from end", -1, SEEK_END, 999},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        streambuf& in = open();
        for (size_t i = 0; i < 10; ++i) {
            ASSERT_EQ(in.sbumpc(), byteAt(i));
        }
        EXPECT_EQ(in.seekoff(r.off, r.dir, ios::out), r.position);
        EXPECT_EQ(in.sbumpc(), byteAt(static_cast<size_t>(r.position)));
    }
    streambuf& in = open();
    EXPECT_EQ(in.seekpos(321, ios::out), 321);
    EXPECT_EQ(in.sbumpc(), byteAt(321));
    // A refused seek leaves the position alone. Byte 321 has been taken, so 322 comes next.
    EXPECT_EQ(in.seekpos(-5, ios::out), -1);
    EXPECT_EQ(in.sbumpc(), byteAt(322));
}

TEST_F(IfilebufTest, TheEndOfTheFile) {
    streambuf& in = open(300);
    std::string got(1000, 0);
    EXPECT_EQ(in.xsgetn(got.data(), 1000), 300);
    EXPECT_EQ(got.substr(0, 300), text.substr(0, 300));
    EXPECT_EQ(in.underflow(), -1);
    EXPECT_EQ(in.sgetc(), -1);
    EXPECT_EQ(in.xsgetn(got.data(), 10), 0);
    EXPECT_EQ(in.xsgetn(got.data(), 200), 0);

    streambuf& small = open(300);
    EXPECT_EQ(small.xsgetn(got.data(), 100), 100);
    // After 100 of the 300 bytes, a request for 250 gets the 200 that remain. A short count is how
    // the end shows, and the last byte can still be stepped back to.
    EXPECT_EQ(small.xsgetn(got.data(), 250), 200);
    EXPECT_EQ(got.substr(0, 200), text.substr(100, 200));
    EXPECT_EQ(small.underflow(), -1);
    EXPECT_EQ(small.sungetc(), byteAt(299));
}

TEST(Ifilebuf, AFailingReadCountsAsTheEnd) {
    temp_dir dir;
    writeFile(dir.path() / "data", "data");
    // Opened only for writing, so each _read fails. The requests for 5 and 500 bytes cover the
    // buffered and the direct path, and both report 0 bytes.
    int fd = _open(dir.windowsPath("data").c_str(), _O_WRONLY | _O_BINARY);
    ASSERT_NE(fd, -1);
    {
        ifilebuf in(fd);
        char got[500];
        EXPECT_EQ(in.sgetc(), -1);
        EXPECT_EQ(in.xsgetn(got, 5), 0);
        EXPECT_EQ(in.xsgetn(got, 500), 0);
        // No put area either.
        EXPECT_EQ(in.xsputn("x", 1), 0);
    }
    _close(fd);
}

} // namespace
} // namespace quon
