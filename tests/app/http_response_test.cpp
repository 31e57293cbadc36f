/*
 * Feeds http_response receives made up in memory and checks its state, the bytes it holds and its
 * percentage, without a socket. feed passes the pieces on in order, and text turns the program's
 * own string into a std::string for comparison. findContentLength is also tested alone, on header
 * text already in lower case. The last two tests use bodies of tens of millions of bytes, to reach
 * the limits of 32-bit arithmetic and to measure how the buffer grows.
 */
#include "app/http_response.h"

#include "tests/support/byte_pattern.h"
#include "tests/support/heap_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace quon {

// For readable failures; found by argument-dependent lookup, so outside the unnamed namespace.
static void PrintTo(http_response::state s, std::ostream* os) {
    // The enumerator's value is the index, so this list has to follow the order of
    // http_response::state.
    const char* names[] = {"incomplete", "complete", "bad_response"};
    *os << names[static_cast<int>(s)];
}

namespace {

using state = http_response::state;

// Copies by length, not up to the first NUL, so that bodies with NUL bytes compare in full.
std::string text(const string& s) {
    return std::string(s.c_str(), s.length());
}

// Gives the state after the last receive; earlier ones are not looked at, and feeding goes on
// whatever they were. An empty list gives incomplete.
state feed(http_response& response, const std::vector<std::string>& receives) {
    state last = state::incomplete;
    for (const std::string& r : receives) {
        last = response.receive(r.data(), r.size());
    }
    return last;
}

const std::string okHeader = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";

// Each case names the receives and what must hold after the last of them. A length of 0 stands for
// no usable content length, and the percentage is then 0 as well. Otherwise it is the share of the
// body held, rounded down: 2 bytes of 5 give 40, and 2 of 3 give 66.
TEST(HttpResponse, ReceivesInTurn) {
    const struct {
        const char* name;
        std::vector<std::string> receives;
        state last;
        std::string body;
        uint32_t length;
        uint32_t percentage;
    } cases[] = {
        {"all in one", {okHeader + "hello"}, state::complete, "hello", 5, 100},
        {"header incomplete: every byte is held",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n\r"},
         state::incomplete,
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r",
         0,
         0},
        {"header alone", {okHeader}, state::incomplete, "", 5, 0},
        {"part of the body", {okHeader + "he"}, state::incomplete, "he", 5, 40},
        {"body over receives", {okHeader + "h", "el", "l", "o"}, state::complete, "hello", 5, 100},
        {"percentage rounds down",
         {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nab"},
         state::incomplete,
         "ab",
         3,
         66},
        {"excess in the header's receive is dropped",
         {okHeader + "helloEXTRA"},
         state::complete,
         "hello",
         5,
         100},
        {"excess in a later receive is dropped",
         {okHeader + "hel", "loEXTRA"},
         state::complete,
         "hello",
         5,
         100},
        {"content length 0: the next receive looks for a header again",
         {"HTTP/1.1 100 Continue\r\nContent-Length: 0\r\n\r\n", okHeader + "hello"},
         state::complete,
         "hello",
         5,
         100},
        {"content length not a number: unknown, the bytes after the header are held",
         {"HTTP/1.1 200 OK\r\nContent-Length: five\r\n\r\nhello"},
         state::incomplete,
         "hello",
         0,
         0},
        {"content length beyond 32 bits: unknown",
         {"HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\nhello"},
         state::incomplete,
         "hello",
         0,
         0},
        {"the first occurrence counts, inside another name too",
         {"HTTP/1.1 200 OK\r\nX-Content-Length: 2\r\nContent-Length: 5\r\n\r\nhello"},
         state::complete,
         "he",
         2,
         100},
        {"the status line is not examined",
         {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nerror"},
         state::complete,
         "error",
         5,
         100},
        {"NUL bytes in the body are bytes like any other",
         {okHeader + std::string("a\0b", 3), std::string("\0\0", 2)},
         state::complete,
         std::string("a\0b\0\0", 5),
         5,
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new response for each case, since the state and the held bytes carry over from one
        // receive to the next.
        http_response response;
        EXPECT_EQ(feed(response, c.receives), c.last);
        EXPECT_EQ(text(response.body()), c.body);
        EXPECT_EQ(response.contentLength(), c.length);
        EXPECT_EQ(response.percentage(), c.percentage);
    }
}

// The header block's end is found wherever the receives split the response, its "\r\n\r\n"
// included, because the search runs over every byte held.
TEST(HttpResponse, AnySplitOfTheResponseGivesTheSameBody) {
    const std::string body = test::bytePattern(40);
    const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + body;
    std::vector<std::vector<std::string>> splits;
    // The first cut visits every position from 1 to one before the end, so neither half is empty
    // and the cuts inside "\r\n\r\n" are all among them.
    for (size_t first = 1; first < whole.size(); ++first) {
        splits.push_back({whole.substr(0, first), whole.substr(first)});
        // The second cut moves in steps of 7 to keep the number of splits down. It starts one byte
        // after the first, so there is also a middle piece of a single byte at each position: with
        // the first cut at 10, the second falls at 11, 18, 25 and so on.
        for (size_t second = first + 1; second < whole.size(); second += 7) {
            splits.push_back({whole.substr(0, first), whole.substr(first, second - first),
                              whole.substr(second)});
        }
    }
    for (const auto& receives : splits) {
        // A failure prints the pieces, which is the one way to tell which split caused it.
        SCOPED_TRACE(::testing::PrintToString(receives));
        http_response response;
        EXPECT_EQ(feed(response, receives), state::complete);
        EXPECT_EQ(text(response.body()), body);
    }
}

TEST(HttpResponse, WithoutContentLengthTheHeaderBlockIsBadAndLowerCased) {
    http_response response;
    // The value "LoopBack-9" is cut between the receives, so letters from both must come out in
    // lower case. The block ends before the blank line, and "body" is not part of it.
    EXPECT_EQ(feed(response, {"HTTP/1.1 200 OK\r\nServer: Loop", "Back-9\r\n\r\nbody"}),
              state::bad_response);
    EXPECT_EQ(text(response.headerBlock()), "http/1.1 200 ok\r\nserver: loopback-9");
}

TEST(HttpResponse, TheHeaderBlockIsLowerCasedAtAOnlyToZ) {
    http_response response;
    // '@' and '[' are the neighbours of 'A' and 'Z' in ASCII, so a range that is one too wide
    // would turn them into '`' and '{'. The two bytes above 127 must pass unchanged, which a
    // conversion that depends on the locale might not do.
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nX-Name: [@Z\xC3\x84]";
    EXPECT_EQ(feed(response, {header + "\r\n\r\nb"}), state::complete);
    EXPECT_EQ(text(response.headerBlock()),
              "http/1.1 200 ok\r\ncontent-length: 1\r\nx-name: [@z\xC3\x84]");
}

// The result tells whether "content-length:" was found, the length whether a usable number
// followed. A name with a bad number therefore gives true and 0, while a missing name or colon
// gives false. 4294967295 is the largest value that fits; one more counts as unknown, not as a
// wrapped 0.
TEST(FindContentLength, ReadsWhiteSpaceAPlusAndDecimalDigits) {
    const uint32_t unknown = 0;
    const struct {
        const char* header;
        bool found;
        uint32_t length;
    } cases[] = {
        {"content-length: 12", true, 12},
        {"content-length:12", true, 12},
        {"content-length: \t 12", true, 12},
        {"content-length: +12", true, 12},
        {"content-length: 0012", true, 12},
        {"content-length: 12 bytes", true, 12},
        {"content-length: 12\r\nserver: x", true, 12},
        {"content-length: 4294967295", true, 4294967295u},
        {"content-length: 4294967296", true, unknown},
        {"content-length: 99999999999999999999999", true, unknown},
        {"content-length: -12", true, unknown}, // "%u" would wrap it round to 4294967284
        {"content-length: ++12", true, unknown},
        {"content-length: + 12", true, unknown},
        {"content-length: twelve", true, unknown},
        {"content-length:", true, unknown},
        {"x-content-length: 7\r\ncontent-length: 9", true, 7},
        {"content-type: text/plain", false, unknown},
        {"content-length 12", false, unknown},
        {"", false, unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // Starts at unknown, which is also what the cases without the name expect to find
        // afterwards.
        uint32_t length = unknown;
        EXPECT_EQ(findContentLength(c.header, length), c.found);
        EXPECT_EQ(length, c.length);
    }
}

// Bytes held times 100 exceeds 32 bits long before the content length does.
TEST(HttpResponse, PercentagesOfLengthsNearFourGigabytesDoNotOverflow) {
    // 45,000,000 * 100 is 4,500,000,000, which would wrap to 205,032,704 in 32 bits. Divided by
    // any of the lengths below, that gives 0 instead of 1, 2 or 10.
    const std::string piece(45000000, 'x');
    const struct {
        uint32_t length;
        uint32_t percentage; // 45,000,000 * 100 / length
    } cases[] = {{4294967295u, 1}, {2147483648u, 2}, {450000000u, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        http_response response;
        std::string header =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.length) + "\r\n\r\n";
        // The piece is shorter than every length here, so the body must still be incomplete.
        ASSERT_EQ(feed(response, {header, piece}), state::incomplete);
        EXPECT_EQ(response.percentage(), c.percentage);
    }
}

// Growth at least doubles, so a body arriving in many small receives is copied O(n) times, and
// never asks for more than the content length.
TEST(HttpResponse, TheBodyGrowsByDoublingUpToTheContentLength) {
    for (size_t length : {100000u, 1600000u, 50000000u}) {
        SCOPED_TRACE(length);
        const size_t piece = 1000;
        http_response response;
        std::string header =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
        ASSERT_EQ(feed(response, {header}), state::incomplete);
        const std::string data = test::bytePattern(piece);
        // Begins with the percentage after the header alone, which must be 0.
        std::vector<uint32_t> percentages{response.percentage()};
        state last = state::incomplete;
        // Created after the header has been received and the sample data built, so those
        // allocations come before the log.
        test::heap_log heap;
        for (size_t held = 0; held < length; held += piece) {
            // The minimum keeps the last receive within the content length. The lengths above are
            // multiples of 1000, so it would matter only for a length that is not.
            last = response.receive(data.data(), std::min(piece, length - held));
            percentages.push_back(response.percentage());
        }
        // For 50,000,000 bytes, log2 is about 25.6, so the bound below allows 27 requests over
        // 50,000 receives.
        std::vector<size_t> requests = heap.requests();
        EXPECT_EQ(last, state::complete);
        EXPECT_EQ(response.body().length(), length);
        // Asserted, so that a regression stops at the smallest size instead of copying the
        // largest one in quadratic time.
        ASSERT_LE(requests.size(), std::log2(static_cast<double>(length)) + 2);
        // The string rounds a request up to the multiple of 8 above the capacity it needs.
        ASSERT_LE(*std::max_element(requests.begin(), requests.end()), length + 8);
        EXPECT_EQ(percentages.front(), 0u);
        EXPECT_EQ(percentages.back(), 100u);
        // The percentage may stay the same but never fall. In the largest body the held bytes
        // times 100 pass 32 bits near 42,950,000 bytes, so a wrapped product would show here as a
        // drop from 85.
        EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    }
}

} // namespace
} // namespace quon
