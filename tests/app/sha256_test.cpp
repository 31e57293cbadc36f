#include "app/sha256.h"

#include "app/package_reference.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quon {
namespace {

std::string hex(const unsigned char digest[sha256::digestSize]) {
    string text = digestText(digest);
    return std::string(text.c_str(), text.length());
}

// The digest of bytes given to update in pieces of the sizes listed, cycling through them.
std::string digestInPieces(const std::string& bytes, const std::vector<size_t>& pieces) {
    sha256 hash;
    EXPECT_TRUE(hash.good());
    size_t at = 0;
    for (size_t i = 0; at < bytes.size(); ++i) {
        size_t n = std::min(pieces[i % pieces.size()], bytes.size() - at);
        hash.update(bytes.data() + at, n);
        at += n;
    }
    unsigned char digest[sha256::digestSize];
    EXPECT_TRUE(hash.finish(digest));
    return hex(digest);
}

// The first three are the FIPS 180-2 examples, checked with
//   printf '' | sha256sum;  printf abc | sha256sum
//   python3 -c "print('a' * 1000000, end='')" | sha256sum
// and the pattern's was computed with
//   python3 -c "import sys; sys.stdout.buffer.write(bytes(i * 7 % 256 for i in range(102400)))" |
//   sha256sum
const struct {
    const char* name;
    std::string bytes;
    const char* digest;
} vectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"a million a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"100 KB pattern", test::bytePattern(102400),
     "33c9b2b0a669a8b10c0acc419088a6243716c708142a0379af6002c500e3e152"},
};

TEST(Sha256, KnownDigestsWhateverThePieces) {
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(digestInPieces(v.bytes, {v.bytes.size() + 1}), v.digest);
        // Pieces that end inside, at and across the 64-byte blocks.
        EXPECT_EQ(digestInPieces(v.bytes, {1, 63, 64, 65, 1000}), v.digest);
    }
}

TEST(Sha256, OfAFile) {
    test::temp_dir dir;
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.name);
        test::writeFile(dir.path() / "package", v.bytes);
        unsigned char digest[sha256::digestSize];
        ASSERT_TRUE(sha256File(dir.windowsPath("package").c_str(), digest));
        EXPECT_EQ(hex(digest), v.digest);
    }
}

TEST(Sha256, OfAMissingFileIsFalse) {
    test::temp_dir dir;
    unsigned char digest[sha256::digestSize];
    EXPECT_FALSE(sha256File(dir.windowsPath("missing").c_str(), digest));
}

} // namespace
} // namespace quon
