/*
 * Tests a growable array at three levels: the untyped base that counts in bytes, the list of
 * strings, and the vector of unsigned char. Many tests build a vector, open a heap log, run an
 * operation and then compare the logged requests and releases, the contents and the block address
 * with what they expect. Where a log opens or is cleared therefore matters, since setup
 * allocations would otherwise be counted. Capacities are read back from the vector because the
 * allocator may give more than was asked. The last group refuses memory and expects the process to
 * die with a message naming the function that ran out.
 */
#include "base/vector.h"

#include "tests/support/fatal_probe.h"
#include "tests/support/heap_log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quon {
namespace {

using byte_vector = vector<unsigned char>;
using sizes = std::vector<size_t>;

// The growth requests only: a vector grows through realloc, while the strings it holds are
// allocated afresh.
sizes reallocations(const test::heap_log& heap) {
    sizes asked;
    for (const test::heap_event& e : heap.events()) {
        if (e.kind == heap_request::reallocate) {
            asked.push_back(e.bytes);
        }
    }
    return asked;
}

// A null data() is replaced by an empty literal, which fits only a length of 0. Passing the length
// keeps zero bytes inside the text.
std::string text(const string& s) {
    return std::string(s.data() != nullptr ? s.data() : "", s.length());
}

// An empty vector can have null data(), so it is answered before the pointer is used.
std::string text(const byte_vector& v) {
    return v.size() == 0 ? std::string()
                         : std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

// The result points into the argument and copies nothing.
const unsigned char* bytes(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

// vector_base with its pointers in view, holding ints.
class int_array : public vector_base {
public:
    // Reads the base's current pointer on each call, so a pointer kept from an earlier call goes
    // stale once the vector grows.
    int* first() const { return reinterpret_cast<int*>(start); }
    int* last() const { return reinterpret_cast<int*>(end); }
    // insert_raw takes a count and an element size and only opens the gap; the copy fills it. The
    // gap must be used instead of pos, which may point into the old block after growth.
    int* insert(int* pos, std::initializer_list<int> values) {
        int* gap = static_cast<int*>(insert_raw(pos, values.size(), sizeof(int)));
        std::copy(values.begin(), values.end(), gap);
        return gap;
    }
    std::vector<int> contents() const { return std::vector<int>(first(), last()); }
};

TEST(VectorBase, ReserveRawAsksForTheRequestRoundedUpTo8) {
    const struct {
        size_t request;
        size_t asked;
    } cases[] = {{1, 8}, {7, 8}, {8, 8}, {9, 16}, {15, 16}, {16, 16}, {17, 24}};
    // A new log and vector for each case leave exactly one request to compare. A request of 9
    // gives (9 + 7) / 8 * 8 = 16. The capacity is only bounded from below, as the allocator may
    // report more than 16.
    for (const auto& c : cases) {
        test::heap_log heap;
        vector_base v;
        v.reserve_raw(c.request);
        EXPECT_EQ(heap.requests(), sizes{c.asked}) << "request " << c.request;
        EXPECT_GE(v.byteCapacity(), c.request);
        EXPECT_EQ(v.byteSize(), 0u);
    }
}

TEST(VectorBase, ReserveRawWithinTheCapacityChangesNothing) {
    int_array v;
    v.insert(v.first(), {1, 2, 3});
    size_t capacity = v.byteCapacity();
    int* block = v.first();
    test::heap_log heap;
    // The three requests cover zero, fewer than the 12 bytes in use, and exactly the capacity. The
    // last shows that growth starts only above the capacity.
    v.reserve_raw(0);
    v.reserve_raw(5);
    v.reserve_raw(capacity);
    EXPECT_TRUE(heap.events().empty());
    EXPECT_EQ(v.first(), block);
    EXPECT_EQ(v.contents(), (std::vector<int>{1, 2, 3}));

    v.reserve_raw(capacity + 1);
    // With a capacity of 16, for example, 17 bytes are needed and 24 are requested: rounding
    // applies, doubling does not.
    EXPECT_EQ(heap.requests(), sizes{(capacity + 1 + 7) / 8 * 8});
    EXPECT_EQ(v.contents(), (std::vector<int>{1, 2, 3}));
}

TEST(VectorBase, InsertRawOpensAGapAndEraseRawClosesIt) {
    int_array v;
    int* gap = v.insert(v.first(), {1, 2, 3});
    EXPECT_EQ(gap, v.first());
    gap = v.insert(v.first() + 1, {8, 9}); // grows: the gap is in the new block
    EXPECT_EQ(gap, v.first() + 1);
    gap = v.insert(v.last(), {7});
    EXPECT_EQ(gap, v.last() - 1);
    // Inserting nothing returns the position itself and leaves the contents alone.
    gap = v.insert(v.first() + 2, {});
    EXPECT_EQ(gap, v.first() + 2);
    EXPECT_EQ(v.contents(), (std::vector<int>{1, 8, 9, 2, 3, 7}));

    size_t capacity = v.byteCapacity();
    test::heap_log heap;
    // The range is half open: elements 1 and 2, the 8 and 9, go, and the result points at the 2
    // that moved into their place.
    EXPECT_EQ(v.erase_raw(v.first() + 1, v.first() + 3), v.first() + 1);
    EXPECT_EQ(v.contents(), (std::vector<int>{1, 2, 3, 7}));
    EXPECT_EQ(v.erase_raw(v.first() + 2, v.first() + 2), v.first() + 2);
    // Erasing up to the end moves no tail, and the returned pointer is the new end.
    EXPECT_EQ(v.erase_raw(v.first() + 3, v.last()), v.first() + 3);
    EXPECT_EQ(v.contents(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v.erase_raw(v.first(), v.last()), v.first());
    EXPECT_EQ(v.byteSize(), 0u);
    EXPECT_EQ(v.byteCapacity(), capacity); // the block never shrinks
    EXPECT_TRUE(heap.events().empty());
}

TEST(VectorBase, SwapExchangesTheBlocks) {
    int_array a;
    int_array b;
    a.insert(a.first(), {1, 2});
    // The address is noted before the swap, so finding it in b proves that the block changed owner
    // and was not copied.
    int* block = a.first();
    a.swap(b);
    EXPECT_EQ(a.first(), nullptr);
    EXPECT_EQ(a.byteSize(), 0u);
    EXPECT_EQ(b.first(), block);
    EXPECT_EQ(b.contents(), (std::vector<int>{1, 2}));
}

// Growth is decided by the capacity the allocator reports, which may exceed the request (glibc
// rounds up; ASan and msvcrt report it exactly), so each expected request follows from the
// capacity seen just before the push.
TEST(StringList, PushBackDoublesTheElementCount) {
    // Built before the log opens, so its own allocation is not recorded.
    const string piece("x");
    const size_t e = sizeof(string);
    test::heap_log heap;
    vector<string> list;
    std::vector<size_t> grownAt;
    for (size_t i = 0; i < 40; ++i) {
        size_t count = list.size();
        sizes expected;
        // Stays empty unless the list is full, so a push with room left must not reallocate at
        // all.
        if (count == list.capacity()) {
            // An empty list asks for one element and a full one for twice its count: at 4 elements
            // the request is 8 * e bytes.
            expected.push_back((count == 0 ? 1 : 2 * count) * e);
            grownAt.push_back(count);
        }
        // Drops the events of earlier pushes, so the comparison sees this push alone.
        heap.clear();
        list.push_back(piece);
        EXPECT_EQ(reallocations(heap), expected) << "push_back " << i + 1;
        EXPECT_GE(list.capacity(), list.size());
    }
    // A logarithmic number of moves, and with an exact allocator the counts 0, 1, 2, 4, 8, ...
    EXPECT_LE(grownAt.size(), 7u);
    // Stops the test on a wrong size, because the loop below relies on it.
    ASSERT_EQ(list.size(), 40u);
    // Starting with the block of piece makes the insertion below fail for an element that shares
    // with the source as well as for one that shares with another element.
    std::set<const char*> blocks{piece.data()};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(text(list[i]), "x");
        EXPECT_TRUE(blocks.insert(list[i].data()).second) << "element " << i << " shares a block";
    }
}

TEST(StringList, GrowsOneTwoFourEightWithAnExactAllocator) {
    const size_t e = sizeof(string);
    test::heap_log heap;
    vector<string> list;
    // The fixed sequence below holds only if capacity equals the request, so sizes 1 to 300 are
    // tried first and any surplus skips the test.
    for (size_t asked = 1; asked <= 300; ++asked) {
        void* probe = heapAllocate(asked);
        size_t reported = blockSize(probe);
        // Freed before the check, since GTEST_SKIP returns from the test at once.
        heapFree(probe);
        if (reported != asked) {
            GTEST_SKIP() << "this allocator reports " << reported << " usable bytes for " << asked;
        }
    }
    // The first push grows from 0 to 1 outside the loop, so seen starts with the second push.
    list.push_back(string("x"));
    std::vector<sizes> seen;
    for (int i = 1; i < 9; ++i) {
        heap.clear();
        list.push_back(string("x"));
        seen.push_back(reallocations(heap));
    }
    // Pushes 2, 3, 5 and 9 find the list full at 1, 2, 4 and 8 elements. The empty lists are
    // pushes 4, 6, 7 and 8, which fit.
    const std::vector<sizes> expected = {{2 * e}, {4 * e}, {}, {8 * e}, {}, {}, {}, {16 * e}};
    EXPECT_EQ(seen, expected);
}

TEST(StringList, PushBackCopiesAnUnallocatedStringIntoABlockOfItsOwn) {
    vector<string> list;
    list.push_back(string());
    ASSERT_EQ(list.size(), 1u);
    // Even a copy of length 0 must have a block, so elements of the list can be read without a
    // null check.
    EXPECT_NE(list[0].data(), nullptr);
    EXPECT_EQ(list[0].length(), 0u);
}

TEST(StringList, DestructionFreesEveryElementAndTheArray) {
    test::heap_log heap;
    {
        vector<string> list;
        for (const char* s : {"a", "bc", "", "def", "g"}) {
            list.push_back(string(s));
        }
        // Discards what the pushes and their temporaries did. Only the destructor at the closing
        // brace is left to count, while the log outlives the list.
        heap.clear();
    }
    EXPECT_TRUE(heap.requests().empty());
    // Five string blocks, the empty string's included, plus the array that holds the elements.
    EXPECT_EQ(heap.releases(), 5u + 1u);
}

// A text with n separators gives n + 1 pieces, so the empty text gives one empty piece and a lone
// separator gives two.
TEST(Split, CutsAtEverySeparatorAndKeepsEmptyPieces) {
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a\\b", {"a", "b"}},
        {"\\a\\", {"", "a", ""}},
        {"a\\\\b", {"a", "", "b"}},
        {"\\", {"", ""}},
        {"C:\\Program Files\\Quon\\bin\\", {"C:", "Program Files", "Quon", "bin", ""}},
    };
    for (const auto& c : cases) {
        const string whole(c.text);
        vector<string> list = split(whole, '\\');
        std::vector<std::string> pieces;
        // Seeding the set with the block of whole proves that pieces are copies, not views into
        // the source. Empty pieces need a block of their own too.
        std::set<const char*> blocks{whole.data()};
        for (size_t i = 0; i < list.size(); ++i) {
            pieces.push_back(text(list[i]));
            EXPECT_NE(list[i].data(), nullptr) << '"' << c.text << "\" piece " << i;
            EXPECT_TRUE(blocks.insert(list[i].data()).second)
                << '"' << c.text << "\" piece " << i << " shares a block";
        }
        EXPECT_EQ(pieces, c.pieces) << '"' << c.text << '"';
    }
}

// Without a fill value the bytes are zero. Requests are rounded up to 8, so 9 bytes ask for 16,
// while a count of 0 asks for nothing and leaves data() null.
TEST(ByteVector, CountConstructorsAllocateOnlyForBytes) {
    const unsigned char v = 'q';
    const struct {
        size_t n;
        bool fill;
        sizes asked;
        std::string contents;
    } cases[] = {
        {0, false, {}, ""},      {0, true, {}, ""},          {5, false, {8}, std::string(5, '\0')},
        {5, true, {8}, "qqqqq"}, {8, true, {8}, "qqqqqqqq"}, {9, false, {16}, std::string(9, '\0')},
    };
    for (const auto& c : cases) {
        test::heap_log heap;
        byte_vector made = c.fill ? byte_vector(c.n, v) : byte_vector(c.n);
        EXPECT_EQ(heap.requests(), c.asked) << c.n << (c.fill ? " copies" : " zeros");
        EXPECT_EQ(text(made), c.contents);
        EXPECT_EQ(made.data() == nullptr, c.n == 0);
    }
}

TEST(ByteVector, CopyingConstructorsTakeTheirBytes) {
    const char* hello = "hello world";
    const byte_vector whole(bytes(hello), bytes(hello) + 11);
    EXPECT_EQ(text(whole), "hello world");

    test::heap_log heap;
    const byte_vector range(bytes(hello) + 2, bytes(hello) + 7);
    EXPECT_EQ(text(range), "llo w");
    const byte_vector copy(whole);
    EXPECT_EQ(text(copy), "hello world");
    EXPECT_NE(copy.data(), whole.data());
    // The range of 5 bytes asks for 8 and the copy of 11 asks for 16; whole was built before the
    // log opened.
    EXPECT_EQ(heap.requests(), (sizes{8, 16}));

    const byte_vector empty(bytes(hello), bytes(hello));
    const byte_vector emptyCopy(empty);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(emptyCopy.data(), nullptr);
}

// The count is cut to what follows pos: from 6 in 11 bytes 5 remain, so asking for 100 yields
// "world". A pos equal to the size is accepted and gives an empty vector without a block.
TEST(ByteVector, PartConstructorTakesAtMostTheRest) {
    const char* hello = "hello world";
    const byte_vector whole(bytes(hello), bytes(hello) + 11);
    const struct {
        size_t pos;
        size_t n;
        std::string contents;
    } cases[] = {
        {0, string::npos, "hello world"},
        {6, string::npos, "world"},
        {6, 3, "wor"},
        {6, 100, "world"},
        {11, string::npos, ""},
        {3, 0, ""},
    };
    for (const auto& c : cases) {
        const byte_vector part(whole, c.pos, c.n);
        EXPECT_EQ(text(part), c.contents) << "pos " << c.pos << " n " << c.n;
        EXPECT_EQ(part.data() == nullptr, c.contents.empty());
    }
}

TEST(ByteVector, ReserveIntGrowsExactlyAndKeepsTheBytes) {
    byte_vector v(5, 'a');
    size_t capacity = v.capacity();
    const unsigned char* block = v.data();
    test::heap_log heap;
    v.reserve_int(0);
    v.reserve_int(capacity);
    EXPECT_TRUE(heap.events().empty());
    EXPECT_EQ(v.data(), block);

    v.reserve_int(capacity + 3);
    // Growth here is not doubled: a capacity of 24 asks for 27 rounded up to 32, not for 48.
    EXPECT_EQ(heap.requests(), sizes{(capacity + 3 + 7) / 8 * 8});
    EXPECT_GE(v.capacity(), capacity + 3);
    EXPECT_EQ(text(v), "aaaaa");
}

TEST(ByteVector, ReserveZeroedClearsOnlyWhatTheGrowthAdded) {
    byte_vector v(5, 'x');
    // Shrinking moves only the end, so bytes 2 to 4 still hold 'x' behind it.
    v.resize(2, 'x');
    size_t oldCapacity = v.capacity();
    for (size_t i = 5; i < oldCapacity; ++i) {
        v.data()[i] = 'y'; // spare room of the block, behind end
    }
    v.reserve_zeroed(oldCapacity); // no growth: nothing is zeroed
    v.reserve_zeroed(oldCapacity + 20);
    size_t newCapacity = v.capacity();
    ASSERT_GE(newCapacity, oldCapacity + 20);
    EXPECT_EQ(text(v), "xx");
    // Everything up to the old capacity must survive the growth, not just the two bytes in use:
    // 'x' up to byte 4, then 'y'.
    for (size_t i = 2; i < oldCapacity; ++i) {
        EXPECT_EQ(v.data()[i], i < 5 ? 'x' : 'y') << "byte " << i;
    }
    // Zeroing must reach the capacity the allocator reported, which can lie beyond the 20 bytes
    // asked for.
    for (size_t i = oldCapacity; i < newCapacity; ++i) {
        EXPECT_EQ(v.data()[i], 0) << "byte " << i;
    }
}

TEST(ByteVector, InsertPlacesBytesBeforeThePosition) {
    byte_vector v;
    // The vector is still empty here, and its data() serves as the position for the first
    // insertion.
    unsigned char* at = v.insert(v.data(), bytes("ad"), bytes("ad") + 2);
    EXPECT_EQ(at, v.data());
    at = v.insert(v.data() + 1, bytes("bc"), bytes("bc") + 2);
    EXPECT_EQ(at, v.data() + 1);
    at = v.insert(v.data() + v.size(), 3, 'e');
    EXPECT_EQ(at, v.data() + 4);
    at = v.insert(v.data(), 0, 'z');
    EXPECT_EQ(at, v.data());
    EXPECT_EQ(text(v), "abcdeee");

    // The byte may be one of the vector's own, which the growth moves.
    size_t size = v.size();
    // Seven bytes are already held, so adding as many as the whole capacity cannot fit and growth
    // is certain.
    v.insert(v.data(), v.capacity(), v[size - 1]);
    EXPECT_EQ(text(v), std::string(v.size() - size, 'e') + "abcdeee");
}

TEST(ByteVector, AssignReplacesTheBytesAndGrowsOnlyWhenNeeded) {
    byte_vector v(bytes("abcdef"), bytes("abcdef") + 6);
    const unsigned char* block = v.data();
    test::heap_log heap;
    EXPECT_EQ(v.assign(bytes("xy"), bytes("xy") + 2), v.data());
    EXPECT_EQ(text(v), "xy");
    EXPECT_EQ(v.assign(4, 'z'), v.data());
    EXPECT_EQ(text(v), "zzzz");
    EXPECT_EQ(v.data(), block);
    EXPECT_TRUE(heap.events().empty());

    // One byte more than the capacity is the smallest text that forces a new request.
    std::string longer(v.capacity() + 1, 'w');
    v.assign(bytes(longer.c_str()), bytes(longer.c_str()) + longer.size());
    EXPECT_EQ(text(v), longer);
    EXPECT_EQ(heap.requests().size(), 1u);
}

TEST(ByteVector, ResizeDownKeepsTheBlockAndUpAppendsCopies) {
    byte_vector v(bytes("abcdef"), bytes("abcdef") + 6);
    size_t capacity = v.capacity();
    const unsigned char* block = v.data();
    test::heap_log heap;
    v.resize(2, 'z');
    EXPECT_EQ(text(v), "ab");
    v.resize(2, 'z');
    EXPECT_EQ(text(v), "ab");
    EXPECT_EQ(v.data(), block);
    EXPECT_EQ(v.capacity(), capacity);
    EXPECT_TRUE(heap.events().empty());

    // The fill byte is the vector's own 'b' and must survive the move to a larger block. The two
    // bytes kept plus capacity copies make one 'a' and capacity + 1 times 'b'.
    v.resize(capacity + 2, v[1]);
    EXPECT_EQ(text(v), "a" + std::string(capacity + 1, 'b'));
}

TEST(ByteVector, EraseMovesTheTailDown) {
    byte_vector v(bytes("abcdef"), bytes("abcdef") + 6);
    size_t capacity = v.capacity();
    // Removing bytes 1 and 2 brings "def" down behind the 'a', and the result points at the 'd'.
    EXPECT_EQ(v.erase(v.data() + 1, v.data() + 3), v.data() + 1);
    EXPECT_EQ(text(v), "adef");
    EXPECT_EQ(v.erase(v.data() + 2, v.data() + 2), v.data() + 2);
    EXPECT_EQ(v.erase(v.data() + 2, v.data() + v.size()), v.data() + 2);
    EXPECT_EQ(text(v), "ad");
    EXPECT_EQ(v.capacity(), capacity);
}

TEST(ByteVector, SwapExchangesTheBlocks) {
    byte_vector a(bytes("abc"), bytes("abc") + 3);
    byte_vector b;
    a.swap(b);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(text(b), "abc");
}

void pushWithoutMemory() {
    // The string is allocated before memory is refused, so the failure comes from the list and not
    // from s.
    const string s("x");
    test::heap_log heap;
    heap.refuseAll();
    vector<string> list;
    list.push_back(s);
}

void constructWithoutMemory() {
    test::heap_log heap;
    heap.refuseAll();
    byte_vector v(5);
}

void reserveWithoutMemory() {
    // Built while memory is still available; only the later growth to 64 bytes is refused.
    byte_vector v(5);
    test::heap_log heap;
    heap.refuseAll();
    v.reserve_int(64);
}

void insertWithoutMemory() {
    byte_vector v(5);
    test::heap_log heap;
    heap.refuseAll();
    v.insert(v.data(), 64, 'a');
}

// The messages also show which path grows: push_back fails in the base's reserve_raw, while insert
// fails in reserve_int, which it grows through.
TEST(VectorDeathTest, RunningOutOfMemoryIsFatal) {
    const struct {
        const char* name;
        void (*grow)();
        const char* message;
    } cases[] = {
        {"push_back", pushWithoutMemory, "fatalMessage: vector_base::reserve_raw out of memory"},
        {"count constructor", constructWithoutMemory,
         "fatalMessage: vector<unsigned char>::alloc_int out of memory"},
        {"reserve_int", reserveWithoutMemory,
         "fatalMessage: vector<unsigned char>::reserve_int out of memory"},
        {"insert", insertWithoutMemory,
         "fatalMessage: vector<unsigned char>::reserve_int out of memory"},
    };
    for (const auto& c : cases) {
        // The block runs in a child process, whose stderr is matched against the message. The
        // reporter has to be set up there, before the growth that ends the process.
        EXPECT_DEATH(
            {
                test::reportFatalOnAbort();
                c.grow();
            },
            c.message)
            << c.name;
    }
}

} // namespace
} // namespace quon
