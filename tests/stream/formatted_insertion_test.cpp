/*
 * Checks the text that bools, 64-bit integers, longs, doubles and prefixed_hex produce under
 * different flags, widths and fills. Most cases compare the string returned by a helper that takes
 * a value and its format settings. Where the state left in the stream matters, the test keeps its
 * own stream on a recording buffer and inserts again to see the effect.
 */
#include "stream/formatted_insertion.h"

#include "tests/support/recording_buf.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace quon {
namespace {

using test::inserted;
using test::recording_buf;

TEST(FormattedInsertion, Bools) {
    EXPECT_EQ(inserted(true, 0), "1");
    EXPECT_EQ(inserted(false, 0), "0");
    EXPECT_EQ(inserted(true, ios::boolalpha), "true");
    EXPECT_EQ(inserted(false, ios::boolalpha), "false");
    // The words go through the padding like any text.
    EXPECT_EQ(inserted(false, ios::boolalpha | ios::left, 7, '.'), "false..");
}

// Hex and octal show a negative number as its 64-bit pattern, so -1 in octal is a 1 and 21 sevens,
// 63 bits and the one above them. A prefix uses up the width on its own: "0x" is filled to 4
// characters and the digits follow unpadded.
TEST(FormattedInsertion, SixtyFourBitIntegers) {
    struct row {
        const char* name;
        // A function rather than a value, so signed and unsigned numbers can share the table and
        // still reach their own inserters.
        std::function<std::string()> insert;
        std::string expected;
    };
    const unsigned long long big = 4294967296ull;
    const long long minusOne = -1;
    const row rows[] = {
        {"2^32 decimal", [&] { return inserted(big, ios::dec); }, "4294967296"},
        {"2^32 hex showbase", [&] { return inserted(big, ios::hex | ios::showbase); },
         "0x100000000"},
        {"2^32 oct showbase", [&] { return inserted(big, ios::oct | ios::showbase); },
         "040000000000"},
        {"largest unsigned", [] { return inserted(~0ull, ios::dec); }, "18446744073709551615"},
        {"-1 decimal", [&] { return inserted(minusOne, ios::dec); }, "-1"},
        {"-1 hex", [&] { return inserted(minusOne, ios::hex); }, "ffffffffffffffff"},
        {"-1 oct", [&] { return inserted(minusOne, ios::oct); }, "1777777777777777777777"},
        {"-1 oct showbase", [&] { return inserted(minusOne, ios::oct | ios::showbase); },
         "01777777777777777777777"},
        {"smallest signed", [] { return inserted(-9223372036854775807ll - 1, ios::dec); },
         "-9223372036854775808"},
        {"oct wins over hex", [&] { return inserted(big, ios::oct | ios::hex); }, "40000000000"},
        {"prefix takes the width",
         [&] { return inserted(big, ios::hex | ios::showbase | ios::left, 4, '-'); },
         "0x--100000000"},
        {"digits padded", [&] { return inserted(minusOne, ios::dec, 4, '*'); }, "**-1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.insert(), r.expected);
    }
}

// The size of long depends on the platform. If a 4-byte -1 were widened to 64 bits first, hex
// would show 16 digits instead of 8.
TEST(FormattedInsertion, LongGoesToItsOwnWidth) {
    EXPECT_EQ(inserted(-1l, ios::dec), "-1");
    EXPECT_EQ(inserted(-1l, ios::hex), std::string(2 * sizeof(long), 'f'));
    EXPECT_EQ(inserted(~0ul, ios::hex), std::string(2 * sizeof(long), 'f'));
}

// The C formatter's own text for value, cut to the 31 characters the inserter keeps.
std::string cFormatted(const char* format, int precision, double value) {
    // Large enough for the longest text used here: 1e40 has 41 digits, a point and 6 decimals, 48
    // characters in all.
    char text[64];
    std::snprintf(text, sizeof text, format, precision, value);
    return std::string(text).substr(0, 31);
}

TEST(FormattedInsertion, Doubles) {
    EXPECT_EQ(inserted(1.5, 0), "1.500000");
    EXPECT_EQ(inserted(-0.25, ios::dec), "-0.250000");

    // C libraries differ in how many exponent digits they print, so only the start is spelled out
    // and the whole is compared with the library's own result.
    std::string scientific = inserted(1.5, ios::scientific);
    EXPECT_EQ(scientific.rfind("1.500000e+", 0), 0u) << scientific;
    EXPECT_EQ(scientific, cFormatted("%.*e", 6, 1.5));

    // 1e40 in fixed form has 48 characters; only the first 31 are kept.
    std::string large = inserted(1e40, 0);
    EXPECT_EQ(large.size(), 31u);
    EXPECT_EQ(large, cFormatted("%.*f", 6, 1e40));
    EXPECT_EQ(large.rfind("1000000000", 0), 0u) << large;

    recording_buf buffer;
    ostream os(&buffer);
    os.precision(2);
    os.width(8);
    os << 3.14159;
    EXPECT_EQ(buffer.text, "    3.14");
}

// The number is shown in hex although the stream is set to octal. "0x" is filled to the width of
// 6, "ff" follows, and the octal base must be back for the next number, where 8 prints as 10.
TEST(FormattedInsertion, PrefixedHexLeavesTheFlagsAsTheyWere) {
    recording_buf buffer;
    ostream os(&buffer);
    os.flags(ios::oct | ios::left);
    os.width(6);
    os.fill('-');
    os << prefixed_hex{255};
    EXPECT_EQ(buffer.text, "0x----ff");
    EXPECT_EQ(os.flags(), ios::oct | ios::left);
    EXPECT_EQ(os.width(), 0u);
    // The stream still inserts in octal.
    os << 8u;
    EXPECT_EQ(buffer.text, "0x----ff10");
}

// The hex manipulator has to clear both other base flags, since octal wins when it is set together
// with hex. Flags outside the base field stay.
TEST(FormattedInsertion, Manipulators) {
    recording_buf buffer;
    ostream os(&buffer);
    os.flags(ios::dec | ios::oct | ios::left | ios::boolalpha);
    os << quon::hex;
    EXPECT_EQ(os.flags(), ios::hex | ios::left | ios::boolalpha);
    os << quon::showbase;
    EXPECT_EQ(os.flags(), ios::hex | ios::left | ios::boolalpha | ios::showbase);
    os << 255u;
    EXPECT_EQ(buffer.text, "0xff");
}

} // namespace
} // namespace quon
