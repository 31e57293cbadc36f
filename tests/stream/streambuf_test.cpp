/*
 * Drives streambuf's get and put functions through small derived buffers and checks both what they
 * return and what reaches the virtual functions underneath. Reading tests build a chunk_source
 * from a text and a chunk size, so that calls cross from one get area to the next. Writing tests
 * use chunk_sink, whose put area is emptied by overflow a limited number of times, and then
 * compare the bytes passed on with the arguments overflow was given. A class that overrides
 * nothing shows the defaults: no data, no room, and -1 or 0 as the answer.
 */
#include "stream/streambuf.h"

#include "tests/support/chunk_source.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quon {
namespace {

using test::chunk_source;

// Collects output through a put area of size bytes, which overflow empties into sink until it
// refuses.
class chunk_sink : public streambuf {
public:
    // The put area points straight into area's storage, so resizing area later would leave the
    // stream pointers dangling.
    chunk_sink(size_t size, int overflowsLeft) : area(size), overflowsLeft(overflowsLeft) {
        setp(area.data(), area.data() + area.size());
    }

    // The argument is recorded before the refusal, so overflowed also lists a byte that never
    // reached sink. An accepted call passes on the stored bytes first and c after them, which
    // keeps their order: a full area of 4 adds 5 bytes to sink.
    int overflow(int c) override {
        overflowed.push_back(c);
        if (overflowsLeft == 0) {
            return -1;
        }
        --overflowsLeft;
        sink.append(pbase, pptr);
        sink.push_back(static_cast<char>(c));
        setp(area.data(), area.data() + area.size());
        return c;
    }

    std::vector<char> area;
    int overflowsLeft;
    std::string sink;
    std::vector<int> overflowed;
};

// Nothing replaced.
class base_buf : public streambuf {};

TEST(StreambufBase, HasNoDataAndNoRoom) {
    base_buf buffer;
    char bytes[4] = {};
    EXPECT_EQ(buffer.setbuf(bytes, 4), &buffer);
    EXPECT_EQ(buffer.seekoff(0, 1, 16), -1);
    EXPECT_EQ(buffer.seekpos(0, 16), -1);
    EXPECT_EQ(buffer.sync(), 0);
    EXPECT_EQ(buffer.in_avail(), 0);
    EXPECT_EQ(buffer.sgetc(), -1);
    EXPECT_EQ(buffer.sbumpc(), -1);
    EXPECT_EQ(buffer.snextc(), -1);
    EXPECT_EQ(buffer.sungetc(), -1);
    EXPECT_EQ(buffer.xsgetn(bytes, 4), 0);
    // Without a put area nothing is taken.
    EXPECT_EQ(buffer.sputc('x'), -1);
    EXPECT_EQ(buffer.xsputn("abcd", 4), 0);
}

TEST(StreambufGet, XsgetnRefillsThroughUflowUntilTheSourceEnds) {
    struct row {
        size_t chunk;
        int asked;
        std::string expected;
    };
    const std::string text = "abcdefghij";
    const row rows[] = {
        {3, 10, "abcdefghij"}, {3, 4, "abcd"},     {1, 10, "abcdefghij"},
        {4, 25, "abcdefghij"}, {20, 7, "abcdefg"}, {3, 0, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "chunk " << r.chunk << ", " << r.asked << " asked");
        chunk_source buffer(text, r.chunk);
        std::string got(static_cast<size_t>(r.asked), '?');
        EXPECT_EQ(buffer.xsgetn(got.data(), r.asked), static_cast<int>(r.expected.size()));
        got.resize(r.expected.size());
        EXPECT_EQ(got, r.expected);
        // What was not asked for is still there.
        size_t rest = r.expected.size();
        // The expected count is also the index of the next byte: after 4 of 10 bytes the next is
        // text[4], 'e'. Once all 10 are read it is -1.
        EXPECT_EQ(buffer.sbumpc(), rest < text.size() ? text[rest] : -1);
    }
}

TEST(StreambufGet, ByteValuesAreNeverNegative) {
    // As a signed char, 0xff would turn into -1 and look like the end of the data, so the first
    // byte is the one that matters most here.
    chunk_source buffer("\xff\x80x", 2);
    EXPECT_EQ(buffer.sgetc(), 0xff);
    EXPECT_EQ(buffer.sgetc(), 0xff); // sgetc does not consume
    EXPECT_EQ(buffer.snextc(), 0x80);
    EXPECT_EQ(buffer.sbumpc(), 0x80);
    EXPECT_EQ(buffer.sungetc(), 0x80);
    EXPECT_EQ(buffer.sputbackc('\xff'), 0xff);
    EXPECT_EQ(buffer.uflow(), 0xff);
    // The two steps back and one uflow leave 0x80 as the only unread byte of the first chunk; the
    // 'x' behind it is not loaded yet and does not count.
    EXPECT_EQ(buffer.in_avail(), 1);
}

TEST(StreambufGet, SnextcRefillsAndEndsWithTheSource) {
    chunk_source buffer("abc", 2);
    EXPECT_EQ(buffer.snextc(), 'b');
    EXPECT_EQ(buffer.snextc(), 'c'); // crosses into the second chunk
    EXPECT_EQ(buffer.in_avail(), 1);
    EXPECT_EQ(buffer.snextc(), -1);
    EXPECT_EQ(buffer.sgetc(), -1);
    EXPECT_EQ(buffer.in_avail(), 0);
}

TEST(StreambufGet, PutbackStepsBackOnlyOverWhatTheGetAreaHolds) {
    chunk_source buffer("abcdef", 3);
    EXPECT_EQ(buffer.sbumpc(), 'a');
    EXPECT_EQ(buffer.sbumpc(), 'b');

    // A different byte is not stepped back over: pbackfail sees it and gptr stays.
    EXPECT_EQ(buffer.sputbackc('x'), -1);
    EXPECT_EQ(buffer.pbackfailed, std::vector<int>{'x'});
    EXPECT_EQ(buffer.sgetc(), 'c');

    EXPECT_EQ(buffer.sputbackc('b'), 'b');
    EXPECT_EQ(buffer.sungetc(), 'a');
    // At the start of the get area there is nothing left to step back over.
    EXPECT_EQ(buffer.sungetc(), -1);
    EXPECT_EQ(buffer.sputbackc('a'), -1);
    // sungetc has no byte to name, so pbackfail gets -1 from it, while sputbackc passes on the
    // byte it was asked for.
    EXPECT_EQ(buffer.pbackfailed, (std::vector<int>{'x', -1, 'a'}));
    EXPECT_EQ(buffer.sbumpc(), 'a');
}

TEST(StreambufGet, InAvailAsksShowmanycOnlyWhenTheGetAreaIsEmpty) {
    struct guessing_source : chunk_source {
        using chunk_source::chunk_source;
        int showmanyc() override { return 99; }
    };
    guessing_source buffer("abcde", 3);
    EXPECT_EQ(buffer.in_avail(), 99);
    EXPECT_EQ(buffer.sbumpc(), 'a');
    // The first sbumpc loaded a chunk of 3 and took one byte, so the count now comes from the get
    // area and the 99 is no longer seen.
    EXPECT_EQ(buffer.in_avail(), 2);
}

TEST(StreambufPut, XsputnOverflowsWithTheByteThatDoesNotFit) {
    struct row {
        std::string text;
        int overflowsLeft;
        int taken;
        std::string sink;
        std::vector<int> overflowed;
    };
    // With an area of 4, "abcd" only fills it, and 'e' is the first byte to overflow. "fghi" fills
    // it again and 'j' overflows. An eleventh byte stays in the area: it counts as taken but is
    // missing from sink.
    const row rows[] = {
        {"abc", 1000, 3, "", {}},
        {"abcd", 1000, 4, "", {}},
        {"abcdefghij", 1000, 10, "abcdefghij", {'e', 'j'}},
        {"abcdefghijk", 1000, 11, "abcdefghij", {'e', 'j'}},
        // A refusing overflow ends the call with the count taken so far.
        {"abcdefghij", 1, 9, "abcde", {'e', 'j'}},
        {"abcdefghij", 0, 4, "", {'e'}},
        {"\xff\xfe\xfd\xfc\xfb", 0, 4, "", {0xfb}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        chunk_sink buffer(4, r.overflowsLeft);
        EXPECT_EQ(buffer.xsputn(r.text.data(), static_cast<int>(r.text.size())), r.taken);
        EXPECT_EQ(buffer.sink, r.sink);
        EXPECT_EQ(buffer.overflowed, r.overflowed);
    }
}

TEST(StreambufPut, SputcStoresUntilFullThenOverflows) {
    chunk_sink buffer(2, 1000);
    EXPECT_EQ(buffer.sputc('\xff'), 0xff);
    EXPECT_EQ(buffer.sputc('a'), 'a');
    EXPECT_TRUE(buffer.overflowed.empty());
    EXPECT_EQ(buffer.sputc('\x80'), 0x80);
    EXPECT_EQ(buffer.overflowed, std::vector<int>{0x80});
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the 'a' would become part of the first escape.
    EXPECT_EQ(buffer.sink, "\xff"
                           "a\x80");
}

} // namespace
} // namespace quon
