/*
 * Checks how the text of a package's SHA-256 reference is parsed and how a package file is judged
 * against it. The parsing table goes straight to parsePackageReference through a helper that turns
 * the outcome into text, so one expected column covers both acceptance and refusal. The
 * verifyPackage tests work on real files in a fresh temporary directory, where a file that is not
 * written stands for a missing one. They compare the verification value and, in the table, the two
 * digest texts handed back.
 */
#include "app/package_reference.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace quon {
namespace {

// 64 digits for 32 bytes. The upper-case twin below must give this same lower-case text, since
// digestText writes the parsed bytes and not the input.
const std::string digits = "0123456789abcdef00112233445566778899aabbccddeeff0f1e2d3c4b5a6978";
const std::string upperDigits = "0123456789ABCDEF00112233445566778899AABBCCDDEEFF0F1E2D3C4B5A6978";

// Folds the outcome into one string. The word "refused" cannot be mistaken for a digest, which is
// 64 hexadecimal digits.
std::string parsed(const std::string& text) {
    unsigned char digest[sha256::digestSize];
    if (!parsePackageReference(text.data(), text.size(), digest)) {
        return "refused";
    }
    string hex = digestText(digest);
    return std::string(hex.c_str(), hex.length());
}

TEST(PackageReference, ParsesTheSha256sumFormat) {
    // The character after the 64th digit decides: a space, tab or line end is accepted, while
    // another digit, a letter or the end of the text is refused. With 63 digits the 64th place
    // already holds a space, so that row fails as a bad digit.
    const struct {
        const char* name;
        std::string text;
        std::string digest; // or "refused"
    } cases[] = {
        {"lower case, two spaces", digits + "  quon-6.36.2.tgz\n", digits},
        {"upper case", upperDigits + "  quon-6.36.2.tgz\n", digits},
        {"binary marker", digits + " *quon-6.36.2.tgz\n", digits},
        {"tab", digits + "\tquon-6.36.2.tgz", digits},
        {"the name is ignored", digits + "  anything at all", digits},
        {"bare digits and a line end", digits + "\n", digits},
        {"bare digits and CR LF", digits + "\r\n", digits},
        {"bare digits, nothing after", digits, "refused"},
        {"63 digits", digits.substr(1) + "  quon-6.36.2.tgz\n", "refused"},
        {"65 digits", digits + "0  quon-6.36.2.tgz\n", "refused"},
        {"not hexadecimal", digits.substr(0, 40) + "g" + digits.substr(41) + "  name\n", "refused"},
        {"a name glued to the digits", digits + "quon-6.36.2.tgz\n", "refused"},
        {"leading space", " " + digits + "  quon-6.36.2.tgz\n", "refused"},
        {"empty", "", "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed(c.text), c.digest);
    }
}

// "abc" and its digest (FIPS 180-2).
const std::string abcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(PackageReference, VerifyPackage) {
    std::string upperAbc = abcDigest;
    for (char& c : upperAbc) {
        c = static_cast<char>(toupper(c));
    }
    // An empty reference stands for a well-formed line with abcDigest and "upper" for the same
    // digest in capitals; both are expanded in the loop. Other text is written as it is.
    const struct {
        const char* name;
        const char* package;   // null: no package file
        const char* reference; // null: no reference file
        verification result;
        std::string expected;
        std::string actual;
    } cases[] = {
        {"matches", "abc", "", verification::matches, abcDigest, abcDigest},
        {"matches in upper case", "abc", "upper", verification::matches, abcDigest, abcDigest},
        {"mismatch", "abd", "", verification::mismatch, abcDigest,
         "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9"},
        {"reference missing", "abc", nullptr, verification::reference_missing, "", ""},
        {"reference malformed", "abc", "not a digest\n", verification::reference_malformed, "", ""},
        {"package missing", nullptr, "", verification::package_unreadable, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::temp_dir dir;
        if (c.package != nullptr) {
            test::writeFile(dir.path() / "quon.tgz", c.package);
        }
        if (c.reference != nullptr) {
            std::string text = c.reference;
            if (text.empty()) {
                text = abcDigest + "  quon-6.36.2.tgz\n";
            } else if (text == "upper") {
                text = upperAbc + " *quon-6.36.2.tgz\n";
            }
            test::writeFile(dir.path() / "reference", text);
        }
        string expected;
        string actual;
        EXPECT_EQ(verifyPackage(string(dir.windowsPath("quon.tgz").c_str()),
                                string(dir.windowsPath("reference").c_str()), expected, actual),
                  c.result);
        // Both digests are filled in only when a comparison took place; the other three outcomes
        // leave them empty.
        EXPECT_EQ(std::string(expected.c_str(), expected.length()), c.expected);
        EXPECT_EQ(std::string(actual.c_str(), actual.length()), c.actual);
    }
}

// A reference is one short line: a long file is refused, not read in part.
TEST(PackageReference, AReferenceLongerThanALineIsMalformed) {
    test::temp_dir dir;
    test::writeFile(dir.path() / "quon.tgz", "abc");
    // The file opens with the right digest and a separator, so reading just its first part would
    // give a match. It is 64 + 2 + 5000 + 1 = 5067 bytes long.
    test::writeFile(dir.path() / "reference", abcDigest + "  " + std::string(5000, 'x') + "\n");
    string expected;
    string actual;
    EXPECT_EQ(verifyPackage(string(dir.windowsPath("quon.tgz").c_str()),
                            string(dir.windowsPath("reference").c_str()), expected, actual),
              verification::reference_malformed);
}

} // namespace
} // namespace quon
