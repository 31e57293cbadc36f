/*
 * Pins down the behaviour of quon's own string: which blocks it requests, when it has none, and
 * what its editing, comparing and searching calls return. Most tests walk a table of named cases,
 * apply a lambda to a fresh string and pass the result to expectText or expectUnallocated, which
 * also check the invariants of the two states. Where allocation matters, a heap_log is created
 * just before the operation, so that it records only the requests under test. The death tests at
 * the end use the same log to refuse memory.
 */
#include "base/string.h"

#include "base/heap.h"
#include "tests/support/fatal_probe.h"
#include "tests/support/heap_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quon {
namespace {

// As a count it means "to the end", as a search start "from the last character", and as a result
// "not found".
const size_t npos = string::npos;

// Copies by length and not up to the first zero byte, so embedded zeros take part in the
// comparisons.
std::string text(const string& s) {
    return std::string(s.c_str(), s.length());
}

// A null data() is what tells a string without a block from an empty string that owns one; c_str()
// is not null in either state.
bool allocated(const string& s) {
    return s.data() != nullptr;
}

// The text plus the invariants every allocated string keeps.
void expectText(const string& s, const std::string& expected) {
    // The order matters: the ASSERT stops the helper before the terminator and the block size are
    // read through a null data(). Capacity is the usable size of the block less one byte for the
    // terminator, so it follows what the allocator gave and not what was requested.
    EXPECT_EQ(text(s), expected);
    ASSERT_TRUE(allocated(s));
    EXPECT_EQ(s.c_str(), s.data());
    EXPECT_EQ(s.c_str()[s.length()], 0) << "terminator";
    EXPECT_EQ(s.capacity(), blockSize(s.data()) - 1);
}

// The state of a default string: no block, yet length, capacity and c_str() all answer as for an
// empty text.
void expectUnallocated(const string& s) {
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), 0u);
    EXPECT_STREQ(s.c_str(), "");
}

// The growth rule, spelled as the smallest multiple of 8 above max(n, 15).
size_t growthRequest(size_t n) {
    // For n = 1 the bound is 15, so the loop passes 8 and stops at 16. For n = 16 it passes 16 and
    // stops at 24. Because the result is strictly above n, there is room for the terminator.
    size_t request = 8;
    while (request <= std::max<size_t>(n, 15)) {
        request += 8;
    }
    return request;
}

// A constructor asks for the length plus its terminator, rounded up to a multiple of 8: length 7
// fits in 8 bytes, length 8 needs 9 and so asks for 16. Unlike growth, it has no 16-byte minimum.
TEST(StringBlocks, ConstructionRequestsTheNextMultipleOfEightWithNoMinimum) {
    const struct {
        size_t length;
        size_t request;
    } cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {23, 24}, {24, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Declared before the string, so that the string's construction is already recorded.
        test::heap_log heap;
        string s(c.length, 'x');
        EXPECT_EQ(heap.requests(), std::vector<size_t>{c.request});
        expectText(s, std::string(c.length, 'x'));
    }
}

// The same rounding as in construction but with a floor of 15, so even reserve(1) asks for 16
// bytes. The request changes from 16 to 24 between n = 15 and n = 16.
TEST(StringBlocks, ReserveRequestsTheNextMultipleOfEightAboveFifteen) {
    const struct {
        size_t n;
        size_t request;
    } cases[] = {{1, 16}, {7, 16}, {15, 16}, {16, 24}, {23, 24}, {24, 32}, {31, 32}, {100, 104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        test::heap_log heap;
        string s;
        s.reserve(c.n);
        EXPECT_EQ(heap.requests(), std::vector<size_t>{c.request});
        expectText(s, "");
        // The capacity may exceed the request, as the allocator can round up further, so only the
        // lower bound is checked here.
        EXPECT_GE(s.capacity(), c.n);
    }
}

TEST(StringBlocks, GrowthMovesToAFreshBlockAndKeepsTheText) {
    test::heap_log heap;
    string s("abc");
    EXPECT_EQ(heap.requests(), std::vector<size_t>{8});
    // Whether the next append must grow depends on the allocator. An 8-byte block gives capacity
    // 7, too small for eight characters; a more generous one gives a larger capacity and no
    // growth. The test accepts both.
    bool exactBlock = s.capacity() == 7;
    heap.clear();
    s.append("defgh");
    expectText(s, "abcdefgh");
    if (exactBlock) {
        // The allocator reports just the 8 bytes asked for, so the eighth byte needs a new block:
        // obtained from malloc, not realloc, and the old block is freed.
        ASSERT_EQ(heap.events().size(), 2u);
        // The new block comes before the release of the old one, because the text still has to be
        // copied across. Eight characters give growthRequest(8) = 16.
        EXPECT_EQ(heap.events()[0].kind, heap_request::allocate);
        EXPECT_EQ(heap.events()[0].bytes, 16u);
        EXPECT_EQ(heap.events()[1].kind, heap_request::release);
    } else {
        // The allocator gave more than it was asked for, and the string uses that spare room
        // without any heap call.
        EXPECT_TRUE(heap.events().empty());
    }
}

// Growth is by need and not by doubling. With blocks of exactly the requested size the first push
// asks for 16 bytes, the 16th character for 24 and the 24th for 32.
TEST(StringBlocks, GrowthAsksForTheNewLengthOnlyWhenTheBlockIsFull) {
    test::heap_log heap;
    string s;
    std::string expected;
    for (int i = 0; i < 80; ++i) {
        char c = static_cast<char>('a' + i % 26);
        // Taken before the push, since the push itself may replace the block and change the
        // capacity.
        size_t capacityBefore = s.capacity();
        heap.clear();
        s.push_back(c);
        expected.push_back(c);
        SCOPED_TRACE(s.length());
        // The expected request is worked out from the length after the push. Testing against the
        // real capacity keeps the check valid for an allocator that rounds up.
        if (s.length() > capacityBefore) {
            EXPECT_EQ(heap.requests(), std::vector<size_t>{growthRequest(s.length())});
        } else {
            EXPECT_TRUE(heap.requests().empty());
        }
    }
    expectText(s, expected);
}

TEST(StringBlocks, ReserveWithinCapacityKeepsTheBlock) {
    string s("abc");
    const char* block = s.data();
    test::heap_log heap;
    s.reserve(0);
    // Exactly the present capacity still fits, so the boundary value must not move the text.
    s.reserve(s.capacity());
    EXPECT_EQ(s.data(), block);
    EXPECT_TRUE(heap.events().empty());

    // One more than fits is the smallest reserve that moves the text. With capacity 7 this is 8,
    // for which 16 bytes are requested.
    size_t beyond = s.capacity() + 1;
    s.reserve(beyond);
    // The old block is held until the new one has been obtained, so the two addresses cannot be
    // equal.
    EXPECT_NE(s.data(), block);
    expectText(s, "abc");
    EXPECT_EQ(heap.requests(), std::vector<size_t>{growthRequest(beyond)});
    EXPECT_EQ(heap.releases(), 1u);
}

// The count 5 is needed: read as C text, the literal would end after "a". Moving to the new block
// must copy by length for the same reason.
TEST(StringBlocks, ReserveKeepsTextWithZeroBytesAndItsTerminator) {
    string s("a\0b\0c", 5);
    s.reserve(200);
    EXPECT_GE(s.capacity(), 200u);
    expectText(s, std::string("a\0b\0c", 5));
}

TEST(StringBlocks, DestructionFreesTheBlockOnce) {
    test::heap_log heap;
    {
        // Adds nothing to either count below: a default string requests no block and so has none
        // to release.
        string unallocated;
        string s("abc");
        string copy(s);
        // A copy has a block of its own; a shared one would give a single request here.
        EXPECT_NE(copy.data(), s.data());
    }
    EXPECT_EQ(heap.requests().size(), 2u);
    EXPECT_EQ(heap.releases(), 2u);
}

TEST(StringStates, OperationsThatLeaveADefaultStringUnallocated) {
    // Both sources are made outside the loop, so the block that abc owns does not appear in any
    // case's log.
    const string none;
    const string abc("abc");
    const char* text = "xyz";
    // Each row changes the text by nothing, in every case starting from a string without a block.
    // The part form with abc starts at 3, its length, which is a valid position that yields no
    // characters.
    const struct {
        const char* name;
        std::function<void(string&)> op;
    } cases[] = {
        {"nothing", [](string&) {}},
        {"clear", [](string& s) { s.clear(); }},
        {"reserve(0)", [](string& s) { s.reserve(0); }},
        {"assign empty range", [&](string& s) { s.assign(text, text); }},
        {"assign unallocated", [&](string& s) { s.assign(none); }},
        {"assign empty part", [&](string& s) { s.assign(none, 0, npos); }},
        {"assign empty block", [&](string& s) { s.assign(text, size_t{0}); }},
        {"assign empty C text", [](string& s) { s.assign(""); }},
        {"assign fill of 0", [](string& s) { s.assign(0, 'x'); }},
        {"append empty range", [&](string& s) { s.append(text, text); }},
        {"append unallocated", [&](string& s) { s.append(none); }},
        {"append empty part", [&](string& s) { s.append(abc, 3, npos); }},
        {"append empty block", [&](string& s) { s.append(text, size_t{0}); }},
        {"append empty C text", [](string& s) { s.append(""); }},
        {"append fill of 0", [](string& s) { s.append(0, 'x'); }},
        {"insert empty C text", [](string& s) { s.insert(0, ""); }},
        {"insert fill of 0", [](string& s) { s.insert(size_t{0}, size_t{0}, 'x'); }},
        {"replace nothing by nothing", [](string& s) { s.replace(0, npos, ""); }},
        {"erase to the end", [](string& s) { s.erase(0, npos); }},
        {"resize(0)", [](string& s) { s.resize(0, 'c'); }},
        {"swap with unallocated",
         [](string& s) {
             string other;
             s.swap(other);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::heap_log heap;
        string s;
        c.op(s);
        expectUnallocated(s);
        // Looking unallocated at the end is not enough: a block obtained and given back on the way
        // would show up here.
        EXPECT_TRUE(heap.requests().empty());
    }
}

// c_str() must stay usable without a block, so it points to one common empty text. The address is
// the same for all such strings, which means it must not be written through.
TEST(StringStates, UnallocatedStringsShareOneStaticEmptyText) {
    string a;
    string b;
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_NE(a.c_str(), nullptr);
}

// The counterpart of the previous table: assigning an empty source to a default string requests
// nothing, but constructing from the same source does request a block, for the terminator alone.
// So a string copied from an unallocated one is itself allocated.
TEST(StringStates, EmptySourcesStillGiveAConstructedStringAnEightByteBlock) {
    const string none;
    const char* text = "xyz";
    const struct {
        const char* name;
        std::function<string()> make;
    } cases[] = {
        {"empty range", [&] { return string(text, text); }},
        {"copy of unallocated", [&] { return string(none); }},
        {"part of unallocated", [&] { return string(none, 0, npos); }},
        {"empty block", [&] { return string(text, static_cast<size_t>(0)); }},
        {"empty C text", [] { return string(""); }},
        {"fill of 0", [] { return string(static_cast<size_t>(0), 'x'); }},
        {"substr at the end", [] { return string("abc").substr(3, npos); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::heap_log heap;
        string s = c.make();
        expectText(s, "");
        // Only the last request belongs to the result, because the substr row first builds "abc"
        // with a block of its own.
        EXPECT_EQ(heap.requests().back(), 8u);
    }
}

// Emptying sets the length to zero but does not give the memory back, so the string can be
// refilled up to its capacity without a heap call. Only the text changes: data() and the log must
// show no trace.
TEST(StringStates, EmptiedStringsKeepTheirBlock) {
    const struct {
        const char* name;
        std::function<void(string&)> op;
    } cases[] = {
        {"clear", [](string& s) { s.clear(); }},
        {"erase(0, npos)", [](string& s) { s.erase(0, npos); }},
        {"erase range", [](string& s) { s.erase(s.data(), s.data() + s.length()); }},
        {"resize(0)", [](string& s) { s.resize(0, 'x'); }},
        {"assign empty C text", [](string& s) { s.assign(""); }},
        {"replace all by nothing", [](string& s) { s.replace(0, npos, ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        string s("abcdef");
        const char* block = s.data();
        test::heap_log heap;
        c.op(s);
        EXPECT_EQ(s.data(), block);
        expectText(s, "");
        EXPECT_TRUE(heap.events().empty());
    }
}

// push_back follows the growth rule with its floor of 15 and asks for 16 bytes, where constructing
// "q" directly would ask for 8.
TEST(StringStates, PushBackGivesAnUnallocatedStringASixteenByteBlock) {
    test::heap_log heap;
    string s;
    s.push_back('q');
    EXPECT_EQ(heap.requests(), std::vector<size_t>{16});
    expectText(s, "q");
}

// Every source form of the four editing operations, on "hello" with the source "XYZ".
TEST(StringEditing, SourceForms) {
    const string source("XYZ");
    const string none;
    const char* range = "XYZ";
    // No terminator follows the three bytes, so this array may only be passed together with a
    // count.
    const char withZero[] = {'X', 0, 'Z'};
    // Positions refer to "hello". A part of the source is given as position and count, and npos as
    // count takes the rest: from position 1 of "XYZ" that is "YZ".
    const struct {
        const char* name;
        // The lambdas spell out string& because a deduced return type would drop the reference and
        // hand back a copy.
        std::function<string&(string&)> edit;
        std::string expected;
    } cases[] = {
        {"assign range", [&](string& s) -> string& { return s.assign(range, range + 3); }, "XYZ"},
        {"assign string", [&](string& s) -> string& { return s.assign(source); }, "XYZ"},
        {"assign unallocated", [&](string& s) -> string& { return s.assign(none); }, ""},
        {"assign part", [&](string& s) -> string& { return s.assign(source, 1, 1); }, "Y"},
        {"assign part to npos", [&](string& s) -> string& { return s.assign(source, 1, npos); },
         "YZ"},
        {"assign block", [&](string& s) -> string& { return s.assign(withZero, 3); },
         std::string("X\0Z", 3)},
        {"assign C text", [](string& s) -> string& { return s.assign("XYZ"); }, "XYZ"},
        {"assign fill", [](string& s) -> string& { return s.assign(2, 'z'); }, "zz"},
        {"assign longer fill", [](string& s) -> string& { return s.assign(20, 'z'); },
         std::string(20, 'z')},

        {"append range", [&](string& s) -> string& { return s.append(range, range + 2); },
         "helloXY"},
        {"append string", [&](string& s) -> string& { return s.append(source); }, "helloXYZ"},
        {"append part", [&](string& s) -> string& { return s.append(source, 1, npos); }, "helloYZ"},
        {"append block", [&](string& s) -> string& { return s.append(withZero, 3); },
         std::string("helloX\0Z", 8)},
        {"append C text", [](string& s) -> string& { return s.append("XYZ"); }, "helloXYZ"},
        {"append fill", [](string& s) -> string& { return s.append(3, '!'); }, "hello!!!"},

        {"insert string", [&](string& s) -> string& { return s.insert(2, source); }, "heXYZllo"},
        {"insert part", [&](string& s) -> string& { return s.insert(2, source, 0, 2); }, "heXYllo"},
        {"insert block", [&](string& s) -> string& { return s.insert(0, withZero, 3); },
         std::string("X\0Zhello", 8)},
        {"insert C text at the end", [](string& s) -> string& { return s.insert(5, "XYZ"); },
         "helloXYZ"},
        {"insert fill", [](string& s) -> string& { return s.insert(1, 2, '-'); }, "h--ello"},
        {"insert range at pointer",
         [&](string& s) -> string& { return s.insert(s.data() + 1, range, range + 3); },
         "hXYZello"},
        {"insert fill at end pointer",
         [](string& s) -> string& { return s.insert(s.data() + s.length(), 2, '.'); }, "hello.."},

        {"replace by longer string", [&](string& s) -> string& { return s.replace(1, 2, source); },
         "hXYZlo"},
        {"replace by part", [&](string& s) -> string& { return s.replace(1, 3, source, 2, npos); },
         "hZo"},
        {"replace by block", [&](string& s) -> string& { return s.replace(0, 1, withZero, 3); },
         std::string("X\0Zello", 7)},
        {"replace by shorter C text", [](string& s) -> string& { return s.replace(1, 3, "Q"); },
         "hQo"},
        {"replace to the end", [](string& s) -> string& { return s.replace(2, npos, "LP"); },
         "heLP"},
        {"replace nothing at the end", [](string& s) -> string& { return s.replace(5, 0, "!"); },
         "hello!"},
        {"replace by fill", [](string& s) -> string& { return s.replace(1, 1, 4, '*'); },
         "h****llo"},
        {"replace by empty fill", [](string& s) -> string& { return s.replace(1, 3, 0, '*'); },
         "ho"},
        {"replace pointer range by range",
         [&](string& s) -> string& {
             // Pointers mark a half-open range: from 1 to 4 is "ell", replaced by the one
             // character "X", which gives "hXo".
             return s.replace(s.data() + 1, s.data() + 4, range, range + 1);
         },
         "hXo"},
        {"replace pointer range by string",
         [&](string& s) -> string& { return s.replace(s.data(), s.data() + 1, source); },
         "XYZello"},
        {"replace pointer range by block",
         [&](string& s) -> string& { return s.replace(s.data() + 4, s.data() + 5, withZero, 3); },
         std::string("hellX\0Z", 7)},
        {"replace pointer range by C text",
         [](string& s) -> string& { return s.replace(s.data() + 2, s.data() + 4, ""); }, "heo"},
        {"replace pointer range by fill",
         [](string& s) -> string& { return s.replace(s.data(), s.data() + 5, 2, '#'); }, "##"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        string s("hello");
        string& result = c.edit(s);
        // Each edit returns the string it was called on, so calls can be chained.
        EXPECT_EQ(&result, &s);
        expectText(s, c.expected);
        // Guards against an edit that takes over or alters its source. The source is shared by the
        // whole table, so damage would also spoil later rows.
        expectText(source, "XYZ");
    }
}

// assign, unlike the growing operations, may take a piece of the string's own text.
TEST(StringEditing, AssignFromItsOwnText) {
    // The source lies in the block being overwritten, so the kept characters must be moved in a
    // way that allows overlap. Dropping the first two leaves "cdef"; the range from 1 to 3 of that
    // is "de". Assigning the string to itself must change nothing.
    string s("abcdef");
    s.assign(s, 2, npos);
    expectText(s, "cdef");
    s.assign(s.data() + 1, s.data() + 3);
    expectText(s, "de");
    s = s;
    expectText(s, "de");
}

// Copying duplicates the text at once, both by construction and by assignment. A write through the
// original must not show in either copy.
TEST(StringEditing, CopiesOwnTheirBlocks) {
    string s("abc");
    string copy(s);
    string assigned;
    assigned = s;
    s[0] = 'X';
    expectText(copy, "abc");
    expectText(assigned, "abc");
    EXPECT_NE(copy.data(), s.data());
    EXPECT_NE(assigned.data(), s.data());
}

// Erasing closes the gap inside the block and never asks for another. A count beyond the end is
// cut to what is left: erase(4, 10) on six characters removes two. Erasing from the length itself
// is valid and removes nothing.
TEST(StringEditing, EraseForms) {
    const struct {
        const char* name;
        std::function<string&(string&)> erase;
        std::string expected;
    } cases[] = {
        {"erase(pos, n)", [](string& s) -> string& { return s.erase(1, 2); }, "adef"},
        {"erase(pos, n) past the end", [](string& s) -> string& { return s.erase(4, 10); }, "abcd"},
        {"erase(pos, npos)", [](string& s) -> string& { return s.erase(2, npos); }, "ab"},
        {"erase(pos, 0)", [](string& s) -> string& { return s.erase(2, 0); }, "abcdef"},
        {"erase(length, npos)", [](string& s) -> string& { return s.erase(6, npos); }, "abcdef"},
        {"erase(first, last)",
         [](string& s) -> string& { return s.erase(s.data() + 1, s.data() + 5); }, "af"},
        {"erase(p, p)", [](string& s) -> string& { return s.erase(s.data() + 1, s.data() + 1); },
         "abcdef"},
        {"erase(p) first", [](string& s) -> string& { return s.erase(s.data()); }, "bcdef"},
        {"erase(p) last", [](string& s) -> string& { return s.erase(s.data() + 5); }, "abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        string s("abcdef");
        const char* block = s.data();
        string& result = c.erase(s);
        EXPECT_EQ(&result, &s);
        // The block must stay the same even when characters move.
        EXPECT_EQ(s.data(), block);
        expectText(s, c.expected);
    }
}

TEST(StringEditing, Resize) {
    // Growing appends the given character, and shrinking ignores it. A fill of zero bytes counts
    // towards the length: from "abcde" to 7 gives two zeros inside the text, followed by the
    // terminator.
    const struct {
        size_t n;
        char c;
        std::string expected;
    } cases[] = {
        {4, 0, "abcd"}, // length - 1: how a trailing backslash is dropped
        {0, '.', ""},         {5, '.', "abcde"},
        {8, '.', "abcde..."}, {7, 0, std::string("abcde\0\0", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        string s("abcde");
        EXPECT_EQ(&s.resize(c.n, c.c), &s);
        expectText(s, c.expected);
    }
}

TEST(StringEditing, ReplaceAll) {
    // Matches are taken from left to right without overlap, so "aaa" with "aa" replaced by "b"
    // gives "ba" and not "ab". The text put in is not searched again; otherwise replacing "/" by
    // "//" would not end. An empty pattern changes nothing.
    const struct {
        std::string text;
        std::string pattern;
        std::string replacement;
        std::string expected;
    } cases[] = {
        {"dir/sub/file", "/", "\\", "dir\\sub\\file"},
        {"dir/sub/", "/", "\\", "dir\\sub\\"},
        {"/", "/", "\\", "\\"},
        {"no slash", "/", "\\", "no slash"},
        {"abc", "", "x", "abc"},
        {"ab", "abc", "x", "ab"},
        {"a/b/", "/", "//", "a//b//"},
        {"//", "/", "//", "////"},
        {"a/b/", "/", "", "ab"},
        {"aaa", "aa", "b", "ba"},
        {"xabcxabc", "abc", "y", "xyxy"},
        {std::string("a\0b\0", 4), std::string("\0", 1), "-", "a-b-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " | " + c.pattern + " | " + c.replacement);
        // All three strings are built with a length, so that the row with zero bytes reaches
        // replaceAll whole.
        string s(c.text.data(), c.text.size());
        string pattern(c.pattern.data(), c.pattern.size());
        string replacement(c.replacement.data(), c.replacement.size());
        EXPECT_EQ(&s.replaceAll(pattern, replacement), &s);
        expectText(s, c.expected);
    }
}

// With no text there is nothing to match, and the string must not gain a block from the attempt.
TEST(StringEditing, ReplaceAllOnAnUnallocatedString) {
    string s;
    s.replaceAll(string("/"), string("\\"));
    expectUnallocated(s);
}

TEST(StringEditing, TextsWithZeroBytes) {
    string s("a\0b", 3);
    EXPECT_EQ(s.length(), 3u);
    // The count is passed because the source begins with a zero byte. The temporary std::string
    // lives until the end of the statement, long enough for append to copy from it.
    s.append(std::string("\0\0c", 3).data(), 3);
    s.push_back(0);
    expectText(s, std::string("a\0b\0\0c\0", 7));
    // The zeros lie at 1, 3, 4 and 6. Searching from 2 finds 3, and searching backwards finds the
    // stored zero at 6, not the terminator at 7.
    EXPECT_EQ(s.find('\0', 2), 3u);
    EXPECT_EQ(s.rfind('\0', npos), 6u);
    string copy(s);
    expectText(copy, std::string("a\0b\0\0c\0", 7));
}

TEST(StringAccess, Substr) {
    const string s("a\\b\\cd");
    // The text has six characters, so position 6 is the end and gives an empty string. A count of
    // 99 from position 4 is cut to the two that remain.
    const struct {
        size_t pos;
        size_t n;
        std::string expected;
    } cases[] = {
        {2, npos, "b\\cd"}, {0, npos, "a\\b\\cd"}, {1, 2, "\\b"}, {4, 99, "cd"}, {6, npos, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        expectText(s.substr(c.pos, c.n), c.expected);
    }
    // A failed search gives npos, which as a count runs to the end.
    expectText(s.substr(0, s.rfind('/', npos)), "a\\b\\cd");
    // The last backslash is at 3, so the first three characters are kept: the directory part
    // without its trailing backslash.
    expectText(s.substr(0, s.rfind('\\', npos)), "a\\b");
}

TEST(StringAccess, Copy) {
    const string s("abcdef");
    // n comes before pos, the reverse of substr. The return value is the number of characters
    // copied after cutting n to the rest of the text: npos from position 2 of six gives 4.
    const struct {
        size_t n;
        size_t pos;
        size_t copied;
        std::string buffer;
    } cases[] = {
        {3, 1, 3, "bcd#####"},
        {npos, 2, 4, "cdef####"},
        {10, 5, 1, "f#######"},
        {4, 6, 0, "########"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        // Filled with marks so that any byte written past the copied ones shows. The marks that
        // follow the text also prove that copy adds no terminator.
        std::string buffer(8, '#');
        EXPECT_EQ(s.copy(&buffer[0], c.n, c.pos), c.copied);
        EXPECT_EQ(buffer, c.buffer);
    }
}

TEST(StringAccess, SwapExchangesTheBlocksAndNothingElse) {
    string a("first");
    string b;
    const char* block = a.data();
    test::heap_log heap;
    // One side has no block, so the swap must hand over that state as well: a ends up unallocated
    // and b owns the block.
    a.swap(b);
    expectUnallocated(a);
    EXPECT_EQ(b.data(), block);
    expectText(b, "first");
    string c("second text");
    const char* other = c.data();
    // With both sides allocated the two blocks change owners, and pointers into either text stay
    // valid under the other name.
    b.swap(c);
    EXPECT_EQ(b.data(), other);
    EXPECT_EQ(c.data(), block);
    expectText(b, "second text");
    expectText(c, "first");
    EXPECT_EQ(heap.requests().size(), 1u); // only c's construction
}

TEST(StringCompare, OrdersSignedBytesThenLength) {
    // Bytes compare as signed char, so 0xC3 counts as -61 and sorts before 'a' (97), and 0x7F
    // (127) sorts after 0x80 (-128). Length decides only when the common part is equal, so "ab"
    // comes before "abc". This differs from std::string, which compares bytes as unsigned.
    const struct {
        std::string a;
        std::string b;
        int expected;
    } cases[] = {
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"a", "z", -1}, // exactly -1, not the difference of the bytes
        {"z", "a", 1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"", "a", -1},
        {"\xC3\xA9", "a", -1},
        {"a", "\xC3\xA9", 1},
        {"\x7F", "\x80", 1},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},
        {std::string("a\0", 2), "a", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        const string a(c.a.data(), c.a.size());
        const string b(c.b.data(), c.b.size());
        EXPECT_EQ(a.compare(b), c.expected);
        // The counted form over the whole text must agree with comparing two strings.
        EXPECT_EQ(a.compare(0, npos, c.b.data(), c.b.size()), c.expected);
        // The C text form would stop at the first zero byte and compare less than the row
        // describes, so such rows skip it.
        if (c.b.find('\0') == std::string::npos) {
            EXPECT_EQ(a.compare(c.b.c_str()), c.expected);
        }
    }
}

TEST(StringCompare, PartForms) {
    const string s("hello world");
    const string other("a world b");
    EXPECT_EQ(s.compare(6, 5, "world"), 0);
    EXPECT_EQ(s.compare(6, npos, "world"), 0);
    // The count limits only this string's side: "wor" is compared with all of "world" and is the
    // shorter one.
    EXPECT_EQ(s.compare(6, 3, "world"), -1);
    EXPECT_EQ(s.compare(0, 5, other), 1);
    // Both sides are the six characters " world". With npos on the next line the other side
    // becomes " world b", which is longer, so the result turns to -1.
    EXPECT_EQ(s.compare(5, npos, other, 1, 6), 0);
    EXPECT_EQ(s.compare(5, npos, other, 1, npos), -1);
    // The last argument is the length of the text passed in. "hell" and "help" differ at the
    // fourth letter, where 'l' is less than 'p'.
    EXPECT_EQ(s.compare(0, 4, "help", 4), -1);
    // For comparison an unallocated string and an allocated empty one are the same text.
    EXPECT_EQ(string().compare(""), 0);
    EXPECT_EQ(string().compare(string("")), 0);
    EXPECT_EQ(string("a").compare(string()), 1);
}

struct search_case {
    std::string text;
    // Only a label for the failure message. It is typed by hand beside the lambda, so the two must
    // be changed together.
    const char* call;
    std::function<size_t(const string&)> search;
    size_t expected;
};

// Takes the text by size, so rows with zero bytes are searched in full, and runs the search on a
// const string.
void runSearches(const std::vector<search_case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"." + c.call);
        const string s(c.text.data(), c.text.size());
        EXPECT_EQ(c.search(s), c.expected);
    }
}

// The start position must lie inside the text, even for an empty pattern: find("", 2) in "abc"
// gives 2, but find("", 3) gives npos where std::string would give 3. A start beyond the end is
// simply not found. The text that ends in only part of the pattern checks that a match is not
// reported from an incomplete tail.
TEST(StringSearch, Find) {
    runSearches({
        {"abc", "find(\"\", 0)", [](const string& s) { return s.find("", 0); }, 0},
        {"abc", "find(\"\", 2)", [](const string& s) { return s.find("", 2); }, 2},
        {"abc", "find(\"\", 3)", [](const string& s) { return s.find("", 3); }, npos},
        {"abc", "find(\"bc\", 0)", [](const string& s) { return s.find("bc", 0); }, 1},
        {"abc", "find(\"bc\", 2)", [](const string& s) { return s.find("bc", 2); }, npos},
        {"abc", "find(\"c\", 3)", [](const string& s) { return s.find("c", 3); }, npos},
        {"abc", "find(\"c\", 100)", [](const string& s) { return s.find("c", 100); }, npos},
        {"abc", "find(\"abcd\", 0)", [](const string& s) { return s.find("abcd", 0); }, npos},
        {"abab", "find(string \"ab\", 1)", [](const string& s) { return s.find(string("ab"), 1); },
         2},
        {"abc", "find(unallocated, 1)", [](const string& s) { return s.find(string(), 1); }, 1},
        {"hdr\r\n\r\nbody", "find(\"\\r\\n\\r\\n\", 0)",
         [](const string& s) { return s.find("\r\n\r\n", 0); }, 3},
        {"ab\r\n\r", "find(\"\\r\\n\\r\\n\", 0)",
         [](const string& s) { return s.find("\r\n\r\n", 0); }, npos},
        {std::string("a\0b\0c", 5), "find(block \"b\\0c\", 0)",
         [](const string& s) { return s.find("b\0c", 0, 3); }, 2},
        {"abcb", "find('b', 0)", [](const string& s) { return s.find('b', 0); }, 1},
        {"abcb", "find('b', 2)", [](const string& s) { return s.find('b', 2); }, 3},
        {"abcb", "find('b', 4)", [](const string& s) { return s.find('b', 4); }, npos},
        {"abcb", "find('x', 0)", [](const string& s) { return s.find('x', 0); }, npos},
    });
}

// The position is the last place where a match may begin, not where it must end: rfind("ab", 3) in
// "abab" finds the match that starts at 2, and with 1 only the one at 0 is left. An empty pattern
// is found at the length, 3 for "abc", although find does not accept that position.
TEST(StringSearch, Rfind) {
    runSearches({
        {"ab\\c\\d", "rfind('\\\\', npos)", [](const string& s) { return s.rfind('\\', npos); }, 4},
        {"ab\\c\\d", "rfind('\\\\', 3)", [](const string& s) { return s.rfind('\\', 3); }, 2},
        {"ab\\c\\d", "rfind('\\\\', 1)", [](const string& s) { return s.rfind('\\', 1); }, npos},
        {"ab\\c\\d", "rfind(\"\\\\\", npos)", [](const string& s) { return s.rfind("\\", npos); },
         4},
        {"abab", "rfind(\"ab\", npos)", [](const string& s) { return s.rfind("ab", npos); }, 2},
        {"abab", "rfind(\"ab\", 1)", [](const string& s) { return s.rfind("ab", 1); }, 0},
        {"abab", "rfind(\"ab\", 3)", [](const string& s) { return s.rfind("ab", 3); }, 2},
        {"abab", "rfind(string \"ba\", npos)",
         [](const string& s) { return s.rfind(string("ba"), npos); }, 1},
        {"abc", "rfind(\"abcd\", npos)", [](const string& s) { return s.rfind("abcd", npos); },
         npos},
        {"abc", "rfind(\"\", npos)", [](const string& s) { return s.rfind("", npos); }, 3},
        {"abc", "rfind(\"\", 1)", [](const string& s) { return s.rfind("", 1); }, 1},
        {"abc", "rfind(\"x\", npos)", [](const string& s) { return s.rfind("x", npos); }, npos},
        {std::string("\0a\0", 3), "rfind(block \"\\0\", 1)",
         [](const string& s) { return s.rfind("\0", 1, 1); }, 0},
    });
}

// The argument is a set of characters, not a sequence. Forward searches start at the position;
// backward ones start there and go down, so find_last_of("ab", 2) in "abcabc" passes the 'c' at 2
// and stops at 1. With an empty set the "of" forms find nothing, while the "not_of" forms accept
// the first character they look at, which gives the start position itself.
TEST(StringSearch, SetSearches) {
    runSearches({
        {"abc", "find_first_of(\"cb\", 0)",
         [](const string& s) { return s.find_first_of("cb", 0); }, 1},
        {"abc", "find_first_of(\"a\", 1)", [](const string& s) { return s.find_first_of("a", 1); },
         npos},
        {"abc", "find_first_of(\"c\", 3)", [](const string& s) { return s.find_first_of("c", 3); },
         npos},
        {"abc", "find_first_of(\"c\", 9)", [](const string& s) { return s.find_first_of("c", 9); },
         npos},
        {"abc", "find_first_of(\"\", 0)", [](const string& s) { return s.find_first_of("", 0); },
         npos},
        {"abc", "find_first_of(string \"xc\", 0)",
         [](const string& s) { return s.find_first_of(string("xc"), 0); }, 2},
        {std::string("ab\0", 3), "find_first_of(block \"\\0\", 0)",
         [](const string& s) { return s.find_first_of("\0", 0, 1); }, 2},

        {"abcabc", "find_last_of(\"a\", npos)",
         [](const string& s) { return s.find_last_of("a", npos); }, 3},
        {"abcabc", "find_last_of(\"ab\", 2)",
         [](const string& s) { return s.find_last_of("ab", 2); }, 1},
        {"abcabc", "find_last_of(\"x\", npos)",
         [](const string& s) { return s.find_last_of("x", npos); }, npos},
        {"abcabc", "find_last_of(\"\", npos)",
         [](const string& s) { return s.find_last_of("", npos); }, npos},
        {"abcabc", "find_last_of(string \"c\", 4)",
         [](const string& s) { return s.find_last_of(string("c"), 4); }, 2},

        {"aab", "find_first_not_of(\"a\", 0)",
         [](const string& s) { return s.find_first_not_of("a", 0); }, 2},
        {"aab", "find_first_not_of('a', 0)",
         [](const string& s) { return s.find_first_not_of('a', 0); }, 2},
        {"aab", "find_first_not_of(\"ab\", 0)",
         [](const string& s) { return s.find_first_not_of("ab", 0); }, npos},
        {"aab", "find_first_not_of(\"\", 1)",
         [](const string& s) { return s.find_first_not_of("", 1); }, 1},
        {"aab", "find_first_not_of(\"\", 3)",
         [](const string& s) { return s.find_first_not_of("", 3); }, npos},
        {"aab", "find_first_not_of(string \"b\", 2)",
         [](const string& s) { return s.find_first_not_of(string("b"), 2); }, npos},

        {"baa", "find_last_not_of('a', npos)",
         [](const string& s) { return s.find_last_not_of('a', npos); }, 0},
        {"baa", "find_last_not_of(\"b\", npos)",
         [](const string& s) { return s.find_last_not_of("b", npos); }, 2},
        {"baa", "find_last_not_of(\"ab\", npos)",
         [](const string& s) { return s.find_last_not_of("ab", npos); }, npos},
        {"abc", "find_last_not_of(\"\", npos)",
         [](const string& s) { return s.find_last_not_of("", npos); }, 2},
        {"abc", "find_last_not_of(\"\", 1)",
         [](const string& s) { return s.find_last_not_of("", 1); }, 1},
        {"abc", "find_last_not_of(string \"c\", 5)",
         [](const string& s) { return s.find_last_not_of(string("c"), 5); }, 1},
    });
}

// An empty text has no valid position, so even an empty pattern is not found. std::string would
// give 0 for find("", 0) and rfind("", npos), so code moved from it must not rely on that.
TEST(StringSearch, EverySearchInAnEmptyTextFindsNothing) {
    const std::vector<std::pair<const char*, std::function<size_t(const string&)>>> searches = {
        {"find(\"\", 0)", [](const string& s) { return s.find("", 0); }},
        {"find(\"a\", 0)", [](const string& s) { return s.find("a", 0); }},
        {"find(empty string, 0)", [](const string& s) { return s.find(string(), 0); }},
        {"find('a', 0)", [](const string& s) { return s.find('a', 0); }},
        {"rfind(\"\", npos)", [](const string& s) { return s.rfind("", npos); }},
        {"rfind(\"\", 0)", [](const string& s) { return s.rfind("", 0); }},
        {"rfind(\"a\", npos)", [](const string& s) { return s.rfind("a", npos); }},
        {"rfind('a', npos)", [](const string& s) { return s.rfind('a', npos); }},
        {"find_first_of(\"a\", 0)", [](const string& s) { return s.find_first_of("a", 0); }},
        {"find_last_of(\"a\", npos)", [](const string& s) { return s.find_last_of("a", npos); }},
        {"find_first_not_of(\"\", 0)", [](const string& s) { return s.find_first_not_of("", 0); }},
        {"find_first_not_of('a', 0)", [](const string& s) { return s.find_first_not_of('a', 0); }},
        {"find_last_not_of(\"\", npos)",
         [](const string& s) { return s.find_last_not_of("", npos); }},
        {"find_last_not_of('a', npos)",
         [](const string& s) { return s.find_last_not_of('a', npos); }},
    };
    // Empty comes in two states, with and without a block, and a search must not tell them apart.
    const string unallocated;
    const string allocatedEmpty("");
    for (const auto& search : searches) {
        SCOPED_TRACE(search.first);
        EXPECT_EQ(search.second(unallocated), npos);
        EXPECT_EQ(search.second(allocatedEmpty), npos);
    }
}

// EXPECT_DEATH runs its block in a child process and matches the text against what the child
// writes to stderr. The refusal of memory therefore ends with the child and does not reach the
// other tests.
TEST(StringDeathTest, ExhaustedHeapIsFatal) {
    EXPECT_DEATH(
        {
            test::reportFatalOnAbort();
            test::heap_log heap;
            heap.refuseAll();
            string s("abc");
        },
        "fatalMessage: string::allocateBlock out of memory");
    // A default string grows through reserve, so the message names reserve and not allocateBlock
    // as in construction.
    EXPECT_DEATH(
        {
            test::reportFatalOnAbort();
            test::heap_log heap;
            heap.refuseAll();
            string s;
            s.push_back('x');
        },
        "fatalMessage: string::reserve out of memory");
    // The string is built before the heap starts to refuse, so that the failure comes from the
    // append. Adding as many characters as the whole capacity to the three present cannot fit in
    // any block size, so growth is certain.
    EXPECT_DEATH(
        {
            test::reportFatalOnAbort();
            string s("abc");
            test::heap_log heap;
            heap.refuseAll();
            s.append(s.capacity(), 'x');
        },
        "fatalMessage: string::reserve out of memory");
}

// No block can hold a length near the top of the address space; asking must not wrap the request
// round to a small block.
TEST(StringDeathTest, LengthsBeyondAnyBlockAreFatal) {
    // With npos as the largest size_t, rounding this length up to the next multiple of 8 passes
    // the top and would come out as 0.
    EXPECT_DEATH(
        {
            test::reportFatalOnAbort();
            string s(npos - 2, 'x');
        },
        "fatalMessage: string::allocateBlock out of memory");
    // The same wrap on the growth path: the next multiple of 8 above npos - 4 is also 0 once it
    // has passed the top.
    EXPECT_DEATH(
        {
            test::reportFatalOnAbort();
            string s("abc");
            s.reserve(npos - 4);
        },
        "fatalMessage: string::reserve out of memory");
    // Here the sum itself passes the top: 3 + (npos - 1) comes out as 1, which would seem to fit
    // in the present block. The excess has to be noticed before the new length is compared with
    // the capacity.
    EXPECT_DEATH(
        {
            test::reportFatalOnAbort();
            string s("abc");
            s.append(npos - 1, 'x');
        },
        "fatalMessage: string::reserve out of memory");
}

} // namespace
} // namespace quon
