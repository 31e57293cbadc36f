/*
 * Tests ostream against a recording buffer that notes the text, the requested counts, the syncs
 * and the seeks it receives, and that can be told to take less or to fail. Text and numbers go
 * through padding into write, which repeats short counts and sets badbit when nothing is taken.
 * Seeks report failure through failbit instead. Further tests copy from another stream buffer and
 * check that a stream that is not good leaves its buffer alone.
 */
#include "stream/ostream.h"

#include "base/string.h"
#include "tests/support/chunk_source.h"
#include "tests/support/recording_buf.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace quon {
namespace {

using test::inserted;
using test::recording_buf;

// The fill makes up the difference between width and length, so "abc" at width 5 gets two, and
// text longer than the width is not cut. Afterwards the width is 0 and the adjustment is right,
// whatever it was before, while flags outside that field, such as showbase here, remain.
TEST(OstreamPadding, PadsToTheWidthThenResetsWidthAndAdjustment) {
    struct row {
        std::string text;
        unsigned width;
        unsigned adjustment;
        std::string expected;
    };
    const row rows[] = {
        {"abc", 5, ios::right, "--abc"},
        {"abc", 5, ios::left, "abc--"},
        // Anything but left pads before the text, no adjustment and bit 32 included.
        {"abc", 5, 0, "--abc"},
        {"abc", 5, 32, "--abc"},
        {"abc", 3, ios::left, "abc"},
        {"abcd", 2, ios::right, "abcd"},
        {"", 3, ios::right, "---"},
        {"", 3, ios::left, "---"},
        {std::string("a\0b", 3), 5, ios::left, std::string("a\0b--", 5)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << '"' << r.text << "\" width " << r.width << " adjust " << r.adjustment);
        recording_buf buffer;
        ostream os(&buffer);
        os.flags(ios::showbase | r.adjustment);
        os.width(r.width);
        os.fill('-');
        os << string(r.text.data(), r.text.size());
        EXPECT_EQ(buffer.text, r.expected);
        EXPECT_EQ(os.width(), 0u);
        EXPECT_EQ(os.flags(), ios::showbase | ios::right);
        // The next insertion is unpadded.
        os << "x";
        EXPECT_EQ(buffer.text, r.expected + "x");
    }
}

// The width and adjustment belong to one insertion even if it is refused, so they cannot leak into
// a later one after the state is cleared.
TEST(OstreamPadding, ResetsAlsoWhenNothingIsWritten) {
    recording_buf buffer;
    ostream os(&buffer);
    os.setstate(ios::eofbit);
    os.setf(ios::left, ios::adjustfield);
    os.width(5);
    os << "abc";
    EXPECT_EQ(buffer.text, "");
    EXPECT_EQ(os.width(), 0u);
    EXPECT_EQ(os.flags() & ios::adjustfield, ios::right);
}

TEST(OstreamText, EachTextFormGoesThroughThePadding) {
    EXPECT_EQ(inserted("ab\0cd", 0, 4, '.'), "..ab");   // C text ends at its NUL
    EXPECT_EQ(inserted('x', ios::left, 3, '.'), "x.."); // one character
    // This type carries its own length, so its 0 characters are written like the others.
    EXPECT_EQ(inserted(string("a\0\0b", 4), 0, 0), std::string("a\0\0b", 4));
    EXPECT_EQ(inserted(string(), 0, 2, '.'), "..");
}

// Negative numbers show their 32-bit pattern in hex and octal: -1 in octal is a 3 for the top two
// bits and ten sevens for the other 30. The prefix is written for zero too, giving "0x0" and "00".
TEST(OstreamIntegers, ThirtyTwoBitInserters) {
    struct row {
        const char* name;
        std::function<void(ostream&)> insert;
        unsigned flags;
        unsigned width;
        std::string expected;
    };
    // These two keep the argument's type, so each row reaches the unsigned or the signed inserter.
    auto u = [](unsigned v) { return [v](ostream& os) { os << v; }; };
    auto s = [](int v) { return [v](ostream& os) { os << v; }; };
    const unsigned hexBase = ios::hex | ios::showbase;
    const unsigned octBase = ios::oct | ios::showbase;
    const row rows[] = {
        {"255 hex showbase", u(255), hexBase, 0, "0xff"},
        {"0 hex showbase", u(0), hexBase, 0, "0x0"},
        {"8 oct showbase", u(8), octBase, 0, "010"},
        {"0 oct showbase", u(0), octBase, 0, "00"},
        {"8 oct and hex", u(8), ios::oct | ios::hex, 0, "10"},
        {"255 hex without showbase", u(255), ios::hex, 0, "ff"},
        {"dec ignores showbase", u(255), ios::dec | ios::showbase, 0, "255"},
        {"no base flag is decimal", u(42), 0, 0, "42"},
        {"largest unsigned", u(UINT_MAX), ios::dec, 0, "4294967295"},
        {"-1 decimal", s(-1), ios::dec, 0, "-1"},
        {"-1 hex", s(-1), ios::hex, 0, "ffffffff"},
        {"-1 oct", s(-1), ios::oct, 0, "37777777777"},
        {"smallest int", s(INT_MIN), ios::dec, 0, "-2147483648"},
        // The prefix takes the pending width; the digits follow unpadded.
        {"prefix padded", u(255), hexBase, 6, "----0xff"},
        {"prefix padded left", u(255), hexBase | ios::left, 6, "0x----ff"},
        {"oct prefix padded", u(8), octBase, 3, "--010"},
        {"digits padded without prefix", u(255), ios::hex, 6, "----ff"},
        {"signed padded", s(-12), ios::left, 5, "-12--"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recording_buf buffer;
        ostream os(&buffer);
        os.flags(r.flags);
        os.width(r.width);
        os.fill('-');
        r.insert(os);
        EXPECT_EQ(buffer.text, r.expected);
        EXPECT_EQ(os.width(), 0u);
    }
}

// A short count is not an error. Taking 2 bytes a call, the buffer is asked for 7, 5, 3 and
// finally 1.
TEST(OstreamWrite, RetriesShortCountsWithTheRest) {
    recording_buf buffer;
    buffer.takePerCall = 2;
    ostream os(&buffer);
    os.write("abcdefg", 7);
    EXPECT_EQ(buffer.text, "abcdefg");
    EXPECT_EQ(buffer.xsputnCounts, (std::vector<int>{7, 5, 3, 1}));
    EXPECT_TRUE(os.good());
}

TEST(OstreamWrite, ZeroCountSetsBadbitAndDropsTheRest) {
    recording_buf buffer;
    // Room for 3 makes the first call short, and the second, for the remaining 4, returns 0. That
    // ends the loop with badbit instead of asking forever.
    buffer.room = 3;
    ostream os(&buffer);
    os.write("abcdefg", 7);
    EXPECT_EQ(buffer.text, "abc");
    EXPECT_EQ(buffer.xsputnCounts, (std::vector<int>{7, 4}));
    EXPECT_EQ(os.rdstate(), ios::badbit);
    os << "more";
    // Still two calls: the bad state stops the second insertion before it reaches the buffer.
    EXPECT_EQ(buffer.xsputnCounts.size(), 2u);
}

// Each row breaks the one thing its operation depends on, either the space for characters or the
// result of sync(). For endl the line feed is accepted and only the flush fails, which is enough
// to set badbit.
TEST(OstreamWrite, FailingBufferOperationsSetBadbit) {
    struct row {
        const char* name;
        std::function<void(recording_buf&)> setUp;
        std::function<void(ostream&)> operation;
    };
    const row rows[] = {
        {"put", [](recording_buf& b) { b.room = 0; }, [](ostream& os) { os.put('x'); }},
        {"flush", [](recording_buf& b) { b.syncResult = -1; }, [](ostream& os) { os.flush(); }},
        {"endl", [](recording_buf& b) { b.syncResult = -1; }, [](ostream& os) { os << endl; }},
        {"text", [](recording_buf& b) { b.room = 0; }, [](ostream& os) { os << "abc"; }},
        {"number", [](recording_buf& b) { b.room = 0; }, [](ostream& os) { os << 12; }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recording_buf buffer;
        r.setUp(buffer);
        ostream os(&buffer);
        r.operation(os);
        EXPECT_EQ(os.rdstate(), ios::badbit);
    }
}

// Any single state bit, eofbit included, must stop output and flushing before the buffer is
// called, and the refused operation adds no further bit.
TEST(OstreamState, AStreamThatIsNotGoodWritesNothing) {
    const std::function<void(ostream&)> operations[] = {
        [](ostream& os) { os.put('x'); },         [](ostream& os) { os.write("abc", 3); },
        [](ostream& os) { os << "abc"; },         [](ostream& os) { os << 'c'; },
        [](ostream& os) { os << 255u; },          [](ostream& os) { os << -1; },
        [](ostream& os) { os << string("abc"); }, [](ostream& os) { os.flush(); },
        [](ostream& os) { os << endl; },
    };
    for (unsigned state : {ios::eofbit, ios::failbit, ios::badbit}) {
        int index = 0;
        for (const auto& operation : operations) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", operation " << index++);
            recording_buf buffer;
            ostream os(&buffer);
            // With a prefix due, the number rows would write "0x" and then digits, so this checks
            // that both steps are held back.
            os.flags(ios::hex | ios::showbase);
            os.setstate(state);
            operation(os);
            EXPECT_EQ(buffer.text, "");
            EXPECT_TRUE(buffer.xsputnCounts.empty());
            EXPECT_EQ(buffer.syncs, 0);
            EXPECT_EQ(os.rdstate(), state);
        }
    }
}

// A failed seekp() sets failbit, while a failed tellp() just returns -1 and leaves the state as it
// was. The recorded texts give the offset, the direction where there is one, and 16, the value of
// ios::out.
TEST(OstreamSeek, FailureSetsFailbitAndTellpChangesNothing) {
    struct row {
        const char* name;
        unsigned stateBefore;
        int seekResult;
        std::function<int(ostream&)> operation; // the result of tellp, else 0
        int result;
        std::vector<std::string> seeks;
        unsigned stateAfter;
    };
    // The comma expression returns 0, which gives the seeks the same signature as tellp().
    auto seekPos = [](ostream& os) { return os.seekp(5), 0; };
    auto seekOff = [](ostream& os) { return os.seekp(-3, 2), 0; };
    auto tell = [](ostream& os) { return os.tellp(); };
    const row rows[] = {
        {"seekp(pos)", 0, 5, seekPos, 0, {"pos 5 16"}, 0},
        {"seekp(pos) fails", 0, -1, seekPos, 0, {"pos 5 16"}, ios::failbit},
        {"seekp(off, dir)", 0, 7, seekOff, 0, {"off -3 2 16"}, 0},
        {"seekp(off, dir) fails", 0, -1, seekOff, 0, {"off -3 2 16"}, ios::failbit},
        {"tellp", 0, 12, tell, 12, {"off 0 1 16"}, 0},
        {"tellp fails", 0, -1, tell, -1, {"off 0 1 16"}, 0},
        // Seeks are skipped only when fail(); eofbit alone does not stop them.
        {"seekp after eofbit", ios::eofbit, 5, seekPos, 0, {"pos 5 16"}, ios::eofbit},
        {"seekp after failbit", ios::failbit, 5, seekPos, 0, {}, ios::failbit},
        {"seekp after badbit", ios::badbit, 5, seekOff, 0, {}, ios::badbit},
        {"tellp after eofbit", ios::eofbit, 12, tell, 12, {"off 0 1 16"}, ios::eofbit},
        {"tellp after failbit", ios::failbit, 12, tell, -1, {}, ios::failbit},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recording_buf buffer;
        buffer.seekResult = r.seekResult;
        ostream os(&buffer);
        os.clear(r.stateBefore);
        EXPECT_EQ(r.operation(os), r.result);
        // Compared even where no seek is expected, so an empty list proves that the buffer was not
        // asked at all.
        EXPECT_EQ(buffer.seeks, r.seeks);
        EXPECT_EQ(os.rdstate(), r.stateAfter);
    }
}

// The source hands out its 11 characters in pieces of at most 4, so the copy has to go on over
// several refills. Reaching the end of the source is a normal finish and sets no bit.
TEST(OstreamStreambuf, CopiesEverythingTheSourceYields) {
    test::chunk_source source("hello world", 4);
    recording_buf buffer;
    ostream os(&buffer);
    os << &source;
    EXPECT_EQ(buffer.text, "hello world");
    EXPECT_TRUE(os.good());
    EXPECT_EQ(source.sgetc(), -1);
}

TEST(OstreamStreambuf, StopsWhenTheSourceDeliversLessThanItHolds) {
    struct stingy_source : test::chunk_source {
        using chunk_source::chunk_source;
        // Gives at most 2 bytes a call, fewer than the get area holds, which the copy takes as the
        // sign to stop rather than ask again.
        int xsgetn(char* s, int n) override { return chunk_source::xsgetn(s, n < 2 ? n : 2); }
    };
    stingy_source source("hello world", 4);
    recording_buf buffer;
    ostream os(&buffer);
    os << &source;
    // "h" by sbumpc, then two of the three bytes in the get area.
    EXPECT_EQ(buffer.text, "hel");
    EXPECT_EQ(source.sgetc(), 'l');
}

// The destination takes 'h' and two more characters, then refuses and the stream goes bad. The
// source is still read to its end, so the characters that were not written cannot be fetched from
// it afterwards.
TEST(OstreamStreambuf, AFailingDestinationStillDrainsTheSource) {
    test::chunk_source source("hello world", 4);
    recording_buf buffer;
    buffer.room = 3;
    ostream os(&buffer);
    os << &source;
    EXPECT_EQ(buffer.text, "hel");
    EXPECT_EQ(os.rdstate(), ios::badbit);
    EXPECT_EQ(source.sgetc(), -1);
}

TEST(OstreamStreambuf, NothingHappensForAnEmptySourceOrABadStream) {
    test::chunk_source empty("", 4);
    recording_buf buffer;
    ostream os(&buffer);
    // Copying nothing is not an error here: the state stays 0.
    os << &empty;
    EXPECT_EQ(os.rdstate(), 0u);
    EXPECT_EQ(buffer.text, "");

    test::chunk_source source("hello", 4);
    // When the stream is not good before the copy begins, the source is not touched and its first
    // character is still there. This differs from a failure in the middle of a copy, which uses
    // the source up.
    os.setstate(ios::eofbit);
    os << &source;
    EXPECT_EQ(source.sgetc(), 'h');
    EXPECT_EQ(buffer.text, "");
}

// The line feed bypasses the padding, so a width of 4 adds no fill and stays pending for the next
// text or number. One sync follows the character.
TEST(OstreamEndl, WritesOnlyTheLineFeedAndKeepsWidthAndFlags) {
    recording_buf buffer;
    ostream os(&buffer);
    os.flags(ios::hex | ios::left);
    os.width(4);
    os << endl;
    EXPECT_EQ(buffer.text, "\n");
    EXPECT_EQ(buffer.syncs, 1);
    EXPECT_EQ(os.width(), 4u);
    EXPECT_EQ(os.flags(), ios::hex | ios::left);
}

} // namespace
} // namespace quon
