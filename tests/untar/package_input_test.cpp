// The package as the install step opens it: the gzip member header skipped by hand, the rest
// inflated, and how untar tells a clean end of the compressed data from a damaged one.

#include "tests/host/console_capture.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/tar_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/untar/extraction.h"
#include "untar/tar_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

using tree = std::map<std::string, std::string>;

// Keeps the archive and the destination side by side in one temp_dir, so the archive itself does
// not show up in treeOf(destDir()).
class PackageInput : public ::testing::Test {
protected:
    // The tests that call extract directly need dest to exist; run makes it anew by itself.
    void SetUp() override { fs::create_directory(destDir()); }

    fs::path destDir() const { return dir.path() / "dest"; }
    std::string archivePath() const { return dir.windowsPath("archive.tgz"); }
    // Fits packages run under the name archive.tgz; tests with another file name spell out their
    // own prefix.
    std::string prefix() const { return "Untar " + archivePath() + ": "; }

    extraction run(const std::string& packageBytes) {
        // Several cases share one fixture, so files left by the previous case have to go before
        // the trees are compared.
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        return extractBytes(dir.path() / "archive.tgz", packageBytes, dir.windowsPath("dest"));
    }

    temp_dir dir;
};

// Four blocks, 2048 bytes: the header, one block for the six data bytes and two zero blocks.
const std::string tarBytes = tar_writer().file("f.txt", "packed").zeroBlocks(2).bytes();

// Fills in every optional text whatever the flags are; gzipHeader writes just the parts whose bit
// is set, so flags alone decide the layout.
gzip_options withFlags(unsigned char flags) {
    gzip_options options;
    options.flags = flags;
    options.extra = std::string("ab\0cd", 5); // a zero byte that a name skip would stop at
    options.name = "quon.tar";
    options.comment = "a comment";
    return options;
}

TEST_F(PackageInput, SkipsEveryGzipHeaderLayout) {
    struct header_case {
        const char* what;
        gzip_options options;
    };
    gzip_options emptyExtra = withFlags(gzipFextra);
    emptyExtra.extra.clear();
    gzip_options longExtra = withFlags(gzipFextra);
    // 300 is 0x012C, stored as 2C 01. A reader using the low byte alone would skip 44 bytes and
    // start inflating inside the extra field.
    longExtra.extra = bytePattern(300); // XLEN's high byte counts
    gzip_options wrongCrc = withFlags(gzipFhcrc);
    // Extraction is still expected to succeed, which pins down that a wrong header CRC is not
    // rejected.
    wrongCrc.headerCrcError = 0x1234;
    gzip_options foreignIds = withFlags(gzipFname);
    // With the ID and method bytes zeroed, the flags are the one part of the fixed header that
    // still has to be right for the name to be skipped.
    foreignIds.id1 = 0;
    foreignIds.id2 = 0;
    foreignIds.method = 0;

    // 0xE1 sets none of the four bits that add a part, so there the data also starts at byte 10.
    const std::vector<header_case> cases = {
        {"FLG 0: data at byte 10", withFlags(0)},
        {"FEXTRA", withFlags(gzipFextra)},
        {"FEXTRA with XLEN 0", emptyExtra},
        {"FEXTRA of 300 bytes", longExtra},
        {"FNAME", withFlags(gzipFname)},
        {"FCOMMENT", withFlags(gzipFcomment)},
        {"FHCRC", withFlags(gzipFhcrc)},
        {"FHCRC wrong", wrongCrc},
        {"all four, in RFC order", withFlags(gzipFextra | gzipFname | gzipFcomment | gzipFhcrc)},
        {"FTEXT and the reserved bits", withFlags(0xE1)},
        {"wrong ID and method bytes", foreignIds},
    };
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.what);
        extraction result = run(gzipWrap(tarBytes, c.options));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        EXPECT_EQ(treeOf(destDir()), (tree{{"f.txt", "packed"}}));
    }
}

TEST_F(PackageInput, AGzipHeaderThatEndsEarlyLeavesNoStream) {
    // The 38 bytes are the fixed part (0 to 9), XLEN (10 and 11), five extra bytes (12 to 16), the
    // name with its zero (17 to 25), the comment with its zero (26 to 35) and the CRC (36 and 37).
    // The cut lengths below follow from this: 11 leaves half of XLEN, 14 two extra bytes, 20 three
    // bytes of the name and 30 four of the comment. Changing the texts in withFlags moves these
    // borders.
    const std::string all =
        gzipHeader(withFlags(gzipFextra | gzipFname | gzipFcomment | gzipFhcrc));
    gzip_options hugeExtra = withFlags(gzipFextra);
    // 65535 is the greatest length XLEN can hold. The cut at 1000 leaves 988 of those bytes after
    // the 12 before them.
    hugeExtra.extra = std::string(65535, 'x');
    struct cut_case {
        const char* what;
        std::string bytes;
    };
    const std::vector<cut_case> cases = {
        {"empty file", ""},
        {"inside the fixed part", all.substr(0, 5)},
        {"inside XLEN", all.substr(0, 11)},
        {"inside the extra field", all.substr(0, 14)},
        {"inside a long extra field", gzipHeader(hugeExtra).substr(0, 1000)},
        {"inside the name", all.substr(0, 20)},
        {"inside the comment", all.substr(0, 30)},
        {"inside the header CRC", all.substr(0, all.size() - 1)},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.what);
        extraction result = run(c.bytes);
        EXPECT_FALSE(result.ok);
        // Two lines are expected, because untar still runs after the header has failed and its
        // first read then gives -1.
        EXPECT_EQ(result.lines, prefix() + "cannot read gzip header\n" + prefix() +
                                    "cannot read full tar_header: -1\n");
        EXPECT_EQ(treeOf(destDir()), tree{});
    }
}

TEST_F(PackageInput, NineBytesOfQuonTgzAreNoGzipHeader) {
    // One byte short of the ten-byte fixed part.
    writeFile(dir.path() / "quon.tgz", gzipHeader().substr(0, 9));
    const fs::path previous = fs::current_path();
    // The package is opened by its bare name, so the current directory of the whole process has to
    // move to where the file lies.
    fs::current_path(dir.path());
    extraction result = extract("quon.tgz", dir.windowsPath("dest"));
    // Restored before dir is destroyed, since Windows does not remove a directory that is a
    // process's current one.
    fs::current_path(previous);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.lines, "Untar quon.tgz: cannot read gzip header\n"
                            "Untar quon.tgz: cannot read full tar_header: -1\n");
}

TEST_F(PackageInput, AMissingPackageIsNoGzipHeader) {
    const std::string missing = dir.windowsPath("missing.tgz");
    // The expected lines are the same as for a header cut short: the output does not tell a
    // missing file from a damaged one.
    extraction result = extract(missing, dir.windowsPath("dest"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.lines, "Untar " + missing + ": cannot read gzip header\nUntar " + missing +
                                ": cannot read full tar_header: -1\n");
}

TEST_F(PackageInput, TellsDamagedCompressedDataFromAnEndAtAHeaderBoundary) {
    // A sync flush leaves the deflate data at a byte boundary, complete up to that point but not
    // ended: the inflater hands out every byte of the entry, then runs dry.
    const std::string header = gzipHeader();
    // Without zero blocks, so the data runs out exactly where the next tar header would begin.
    const std::string firstEntry = tar_writer().file("first.txt", "first").bytes();
    const std::string openEnded = rawDeflate(firstEntry, false);
    // A deflate block header of type 3, which does not exist.
    const std::string badBlock = "\xff\xff\xff\xff";
    struct damage_case {
        const char* what;
        std::string package;
        std::string line; // empty: a clean end
        tree result;
    };
    // badBlock can simply be appended to openEnded: the sync flush ended on a byte boundary, so
    // its first bits are read as the next block header.
    const std::vector<damage_case> cases = {
        {"no trailer: it is never read", header + rawDeflate(tarBytes), "", {{"f.txt", "packed"}}},
        {"cut before the first byte", header, "compressed data ends early", {}},
        {"cut after a whole entry",
         header + openEnded,
         "compressed data ends early",
         {{"first.txt", "first"}}},
        {"corrupt before the first byte", header + badBlock, "compressed data is corrupt", {}},
        {"corrupt after a whole entry",
         header + openEnded + badBlock,
         "compressed data is corrupt",
         {{"first.txt", "first"}}},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.what);
        extraction result = run(c.package);
        // An empty line stands for the whole good outcome: ok is true and nothing is printed.
        EXPECT_EQ(result.ok, c.line.empty());
        EXPECT_EQ(result.lines, c.line.empty() ? "" : prefix() + c.line + "\n");
        EXPECT_EQ(treeOf(destDir()), c.result);
    }
}

TEST_F(PackageInput, NoCutOfTheCompressedDataCountsAsUnpacked) {
    // Twelve blocks with a large file, a directory and a small file, so the cuts fall within
    // headers, data and the closing zero blocks.
    const std::string tar = tar_writer()
                                .file("one.bin", bytePattern(3000))
                                .directory("two/")
                                .file("two/three.txt", "three")
                                .zeroBlocks(2)
                                .bytes();
    const std::string header = gzipHeader();
    const std::string deflated = rawDeflate(tar);
    const std::string whole = header + deflated + gzipTrailer(tar);
    // Wherever the deflate data stops, even one byte short of its end, what came is not all.
    for (size_t cut = header.size(); cut < header.size() + deflated.size(); ++cut) {
        SCOPED_TRACE(cut);
        extraction result = run(whole.substr(0, cut));
        // ASSERT stops at the first cut that goes wrong, which the trace names, instead of
        // reporting a failure for each length.
        ASSERT_FALSE(result.ok);
        ASSERT_NE(result.lines, "");
    }
    // Leaves the trailer off on purpose: the full deflate data is enough, so the failures above
    // come from the missing deflate bytes and not from the missing trailer.
    EXPECT_TRUE(run(header + deflated).ok);
}

TEST_F(PackageInput, WithoutGzipReadsTheFileAsItIs) {
    const std::string bytes =
        tar_writer().file("plain.txt", bytePattern(700)).zeroBlocks(2).bytes();
    writeFile(dir.path() / "plain.tar", bytes);

    std::string read;
    int32_t missingRead;
    std::string printed;
    {
        console_capture console;
        tar_input input;
        input.open(string(dir.windowsPath("plain.tar").c_str()), false);
        // 300 does not divide the 512-byte blocks or the file's 2560 bytes, so full reads would
        // cross block borders and end with a short one of 160.
        char piece[300];
        for (int32_t n; (n = input.read(piece, sizeof piece)) > 0;) {
            read.append(piece, static_cast<size_t>(n));
        }
        tar_input missing;
        missing.open(string(dir.windowsPath("missing.tar").c_str()), false);
        missingRead = missing.read(piece, sizeof piece);
        // Taken after the failed open and read, so it would hold any message from either.
        printed = console.text();
        EXPECT_EQ(std::string(input.errorPrefix().c_str()),
                  "Untar " + dir.windowsPath("plain.tar") + ": ");
        // An object that was never opened has an empty name in its prefix.
        EXPECT_EQ(std::string(tar_input().errorPrefix().c_str()), "Untar : ");
    }
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(missingRead, -1);
    EXPECT_EQ(printed, ""); // a plain file that cannot be opened says nothing

    // The block above has ended its own capture by now; extract starts another one.
    extraction result = extract(dir.windowsPath("plain.tar"), dir.windowsPath("dest"), false);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.lines, "");
    EXPECT_EQ(treeOf(destDir()), (tree{{"plain.txt", bytePattern(700)}}));
}

} // namespace
} // namespace quon::test
