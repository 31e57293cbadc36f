/*
 * Checks what the stream classes hold in common: the error state, the format settings and the
 * numbered word slots. The state depends on the buffer, because a stream without one stays bad
 * whatever is asked, while the format settings and slots work without any buffer. The last test
 * confirms that the input and output sides of an iostream use the same state and buffer.
 */
#include "stream/iostream.h"

#include "tests/support/heap_log.h"
#include "tests/support/recording_buf.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace quon {
namespace {

TEST(IosState, EveryStreamOnANullBufferStartsBad) {
    struct stream_kind {
        const char* name;
        // Returns the common base, so one loop can check all three constructors.
        std::function<std::unique_ptr<ios>(streambuf*)> make;
    };
    const stream_kind kinds[] = {
        {"istream", [](streambuf* sb) { return std::make_unique<istream>(sb); }},
        {"ostream", [](streambuf* sb) { return std::make_unique<ostream>(sb); }},
        {"iostream", [](streambuf* sb) { return std::make_unique<iostream>(sb); }},
    };
    test::recording_buf buffer;
    for (const stream_kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<ios> bad = kind.make(nullptr);
        EXPECT_EQ(bad->rdstate(), ios::badbit);
        EXPECT_TRUE(bad->fail());
        std::unique_ptr<ios> fine = kind.make(&buffer);
        EXPECT_EQ(fine->rdstate(), 0u);
        EXPECT_EQ(fine->rdbuf(), &buffer);
    }
}

TEST(IosState, NullBufferForcesBadbitWhateverIsAsked) {
    test::recording_buf buffer;
    ostream os(&buffer);

    os.clear(ios::eofbit);
    EXPECT_EQ(os.rdstate(), ios::eofbit);
    os.setstate(ios::failbit);
    EXPECT_EQ(os.rdstate(), ios::eofbit | ios::failbit);

    // rdbuf(sb) drops every bit, and hands back the buffer it replaced.
    EXPECT_EQ(os.rdbuf(nullptr), &buffer);
    EXPECT_EQ(os.rdstate(), ios::badbit);
    // Clearing cannot make a stream without a buffer good: a request for 0 gives badbit, and one
    // for eofbit gives both bits. Only attaching a buffer ends this.
    os.clear(0);
    EXPECT_EQ(os.rdstate(), ios::badbit);
    os.clear(ios::eofbit);
    EXPECT_EQ(os.rdstate(), ios::eofbit | ios::badbit);

    EXPECT_EQ(os.rdbuf(&buffer), nullptr);
    EXPECT_EQ(os.rdstate(), 0u);

    // Like attaching a buffer, init() starts from a clean state and does not keep the failbit set
    // here.
    os.setstate(ios::failbit);
    os.init(&buffer);
    EXPECT_EQ(os.rdstate(), 0u);
    os.init(nullptr);
    EXPECT_EQ(os.rdstate(), ios::badbit);
    EXPECT_EQ(os.rdbuf(), nullptr);
}

// good() needs every bit to be clear, while fail() looks at failbit and badbit only. With eofbit
// alone, both are false.
TEST(IosState, EofbitAloneIsNotFailure) {
    struct row {
        unsigned state;
        bool good;
        bool fail;
    };
    const row rows[] = {
        {0, true, false},
        {ios::eofbit, false, false},
        {ios::failbit, false, true},
        {ios::badbit, false, true},
        {ios::eofbit | ios::failbit, false, true},
    };
    test::recording_buf buffer;
    ostream os(&buffer);
    for (const row& r : rows) {
        SCOPED_TRACE(r.state);
        os.clear(r.state);
        EXPECT_EQ(os.good(), r.good);
        EXPECT_EQ(os.fail(), r.fail);
    }
}

TEST(IosFormat, DefaultsAndSettersReturnThePreviousValue) {
    // The null buffer makes this stream bad, which does not affect its format settings.
    ostream os(nullptr);
    EXPECT_EQ(os.flags(), ios::dec);
    EXPECT_EQ(os.precision(), 6);
    EXPECT_EQ(os.width(), 0u);
    EXPECT_EQ(os.fill(), ' ');

    EXPECT_EQ(os.width(7), 0u);
    EXPECT_EQ(os.width(), 7u);
    EXPECT_EQ(os.precision(2), 6);
    EXPECT_EQ(os.fill('*'), ' ');
    EXPECT_EQ(os.fill(), '*');

    EXPECT_EQ(os.flags(ios::oct | ios::left | ios::showbase), ios::dec);
    EXPECT_EQ(os.setf(ios::boolalpha), ios::oct | ios::left | ios::showbase);
    EXPECT_EQ(os.flags(), ios::oct | ios::left | ios::showbase | ios::boolalpha);
    // The mask clears its field first; bits outside it stay.
    EXPECT_EQ(os.setf(ios::hex, ios::basefield),
              ios::oct | ios::left | ios::showbase | ios::boolalpha);
    EXPECT_EQ(os.flags(), ios::hex | ios::left | ios::showbase | ios::boolalpha);
    // Only the bits of f inside the mask are set.
    os.setf(ios::right | ios::scientific, ios::adjustfield);
    EXPECT_EQ(os.flags(), ios::hex | ios::right | ios::showbase | ios::boolalpha);
}

// Asking for slot 3 allocates exactly four slots in one request, so the smaller indexes that
// follow need no memory.
TEST(IosWords, SlotsGrowZeroedAndKeepTheirValues) {
    ostream os(nullptr);
    {
        test::heap_log heap;
        EXPECT_EQ(os.iword(3), 0);
        // One slot holds a 32-bit number or a pointer.
        EXPECT_EQ(heap.requests(), std::vector<size_t>{4 * sizeof(void*)});
        heap.clear();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(os.iword(i), 0) << i;
        }
        EXPECT_TRUE(heap.events().empty());
    }
    // Both calls reach the same storage, so an index has to be used either for a number or for a
    // pointer, not for both.
    EXPECT_EQ(static_cast<void*>(&os.iword(3)), static_cast<void*>(&os.pword(3)));

    os.iword(1) = 41;
    int target = 0;
    os.pword(2) = &target;
    // Growing to ten slots must carry over 41 and the pointer and zero the new ones. The slots may
    // move, so a reference taken earlier should not be used after asking for a larger index.
    EXPECT_EQ(os.pword(9), nullptr);
    EXPECT_EQ(os.iword(1), 41);
    EXPECT_EQ(os.pword(2), &target);
    for (int i = 3; i <= 9; ++i) {
        EXPECT_EQ(os.iword(i), 0) << i;
    }
}

TEST(IosWords, XallocCountsUp) {
    // The counter belongs to the whole program and may already have been used, so only the steps
    // from the first result are compared.
    int first = ios::xalloc();
    EXPECT_EQ(ios::xalloc(), first + 1);
    EXPECT_EQ(ios::xalloc(), first + 2);
}

// A bit set through the output side must be visible from the input side, and clearing it through
// the whole object lets output work again.
TEST(Iostream, BothSidesShareOneState) {
    test::recording_buf buffer;
    iostream io(&buffer);
    istream& in = io;
    ostream& out = io;
    out.setstate(ios::failbit);
    EXPECT_EQ(in.rdstate(), ios::failbit);
    EXPECT_EQ(in.rdbuf(), &buffer);
    io.clear(0);
    out << "both";
    EXPECT_EQ(buffer.text, "both");
}

} // namespace
} // namespace quon
