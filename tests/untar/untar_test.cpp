// untar over hand-built archives: checksum forms, block layouts, entry types, names, directories
// and the exact line of every failure.

#include "tests/support/byte_pattern.h"
#include "tests/support/tar_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/untar/extraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quon::test {
namespace {

namespace fs = std::filesystem;

using tree = std::map<std::string, std::string>;

// A tree with each file's bytes given by their count and a hash, so that a failure over large
// files stays readable.
tree summary(const tree& entries) {
    tree shown;
    for (const auto& [path, bytes] : entries) {
        // std::hash promises equal results only within one run of the program, which is enough
        // here because both sides of a comparison are computed in the same test. A directory's
        // "<dir>" marker is summarised like any contents, as 5 bytes.
        shown[path] = std::to_string(bytes.size()) + " bytes, hash " +
                      std::to_string(std::hash<std::string>{}(bytes));
    }
    return shown;
}

// Bytes without bytePattern's 256-byte period, so that a block written twice or out of place
// shows as well as a lost one.
std::string unrepeatedBytes(size_t n) {
    // Seeding with the length gives the same bytes for the same n on each run, so a failure can be
    // repeated.
    std::mt19937 random(static_cast<unsigned>(n));
    std::string bytes(n, 0);
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// Seven of these bytes are above 0x7F. Each counts 256 less when read as a signed char, so the
// signed and unsigned header sums differ by 7 * 256 = 1792, and the checksum cases can tell them
// apart. With a plain ASCII name the two sums agree.
const std::string utf8Name = "d\xC3\xA9j\xC3\xA0-vu-\xE2\x82\xAC.txt";

// A temporary directory holding the archive and an empty destination beside it.
class Untar : public ::testing::Test {
protected:
    // The archive stays out of dest, so extracted() lists only what the run created.
    void SetUp() override { fs::create_directory(destDir()); }

    // destDir() and destination() are the same directory in two forms: the first for the test's
    // own file operations, the second as handed to untar and printed in its messages.
    fs::path destDir() const { return dir.path() / "dest"; }
    std::string destination() const { return dir.windowsPath("dest"); }
    // A path under the destination as the messages show it.
    std::string target(const std::string& name) const { return destination() + "\\" + name; }
    std::string archivePath() const { return dir.windowsPath("archive.tgz"); }
    // The start of the lines untar prints itself. The message and the closing newline are left to
    // each test.
    std::string prefix() const { return "Untar " + archivePath() + ": "; }

    // Takes raw bytes so that a test can pass a tar cut off at any point; the gzip layer around it
    // is still complete, so the failure seen is that of the tar data. The destination is not
    // cleared here: a test that loops over cases does that itself where files may be left.
    extraction run(const std::string& tarBytes) {
        return extractBytes(dir.path() / "archive.tgz", gzipWrap(tarBytes), destination());
    }
    extraction run(const tar_writer& tar) { return run(tar.bytes()); }

    tree extracted() const { return treeOf(destDir()); }

    temp_dir dir;
};

// Reading must accept either sum in any of the four field layouts, and still refuse a value that
// is off by one.
TEST_F(Untar, AcceptsEveryChecksumFormThatWritersUse) {
    struct checksum_case {
        const char* what;
        std::string name;
        checksum_form form;
        checksum_sum sum;
        // Added to the chosen sum before it is written, so 1 and -1 give the nearest wrong values
        // on either side.
        int error;
        bool valid;
    };
    // The last case stores the signed sum plus 1. For this name that is 1791 below the unsigned
    // sum, so it matches neither of the two accepted values.
    const std::vector<checksum_case> cases = {
        {"six digits, NUL, space", "plain.txt", checksum_form::sixDigits,
         checksum_sum::unsignedBytes, 0, true},
        {"seven digits, NUL", "plain.txt", checksum_form::sevenDigits, checksum_sum::unsignedBytes,
         0, true},
        {"leading spaces", "plain.txt", checksum_form::spacePadded, checksum_sum::unsignedBytes, 0,
         true},
        {"eight digits, no terminator", "plain.txt", checksum_form::fullField,
         checksum_sum::unsignedBytes, 0, true},
        {"UTF-8 name, unsigned sum, seven digits", utf8Name, checksum_form::sevenDigits,
         checksum_sum::unsignedBytes, 0, true},
        {"UTF-8 name, unsigned sum, six digits", utf8Name, checksum_form::sixDigits,
         checksum_sum::unsignedBytes, 0, true},
        {"UTF-8 name, signed sum of an old writer", utf8Name, checksum_form::sixDigits,
         checksum_sum::signedBytes, 0, true},
        {"one too many", "plain.txt", checksum_form::sevenDigits, checksum_sum::unsignedBytes, 1,
         false},
        {"one too few", "plain.txt", checksum_form::sixDigits, checksum_sum::unsignedBytes, -1,
         false},
        {"UTF-8 name, neither sum", utf8Name, checksum_form::sevenDigits, checksum_sum::signedBytes,
         1, false},
    };
    for (const checksum_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file left by the case before would satisfy a valid case that wrote nothing, and would
        // break the empty tree expected of an invalid one.
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        tar_fields fields;
        fields.name = c.name;
        fields.checksumForm = c.form;
        fields.checksumSum = c.sum;
        fields.checksumError = c.error;
        extraction result = run(tar_writer().entry(fields, "contents").zeroBlocks(2));
        EXPECT_EQ(result.ok, c.valid);
        if (c.valid) {
            EXPECT_EQ(result.lines, "");
            EXPECT_EQ(extracted(), (tree{{c.name, "contents"}}));
        } else {
            EXPECT_EQ(result.lines, prefix() + "bad header csum\n");
            EXPECT_EQ(extracted(), tree{});
        }
    }
}

TEST_F(Untar, OneChangedHeaderByteFailsTheChecksumAndCreatesNothing) {
    // The header itself is correct and announces 4 bytes of data, so the flipped bit below is the
    // only thing wrong with the archive.
    const std::string header = tarHeader(tar_fields{"file.txt"}, 4);
    // name, mode, size, typeflag, magic, prefix, the block's last byte
    for (size_t offset : {0u, 101u, 130u, 156u, 258u, 400u, 511u}) {
        SCOPED_TRACE(offset);
        std::string changed = header;
        // Flipping the lowest bit moves the byte's value by exactly one, the smallest error a sum
        // can show. Offset 511 proves that the sum runs to the end of the 512-byte block.
        changed[offset] = static_cast<char>(changed[offset] ^ 0x01);
        // 4 bytes of data and 508 of padding fill one block; the other 1024 bytes are the two
        // closing zero blocks.
        extraction result = run(changed + std::string("data", 4) + std::string(508 + 1024, '\0'));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.lines, prefix() + "bad header csum\n");
        EXPECT_EQ(extracted(), tree{});
    }
}

// A size of 513 takes two blocks and 65537 takes 129, the last holding a single byte; 200000 is
// three full 64 KiB runs and 3392 bytes more. Size 0 has no data block, so the next header follows
// at once.
TEST_F(Untar, ReadsExactlyTheDataBlocksOfEachSize) {
    // Block edges, and the edges of the 64 KiB runs in which a member's data moves.
    for (size_t size : {0u, 1u, 511u, 512u, 513u, 1024u, 1025u, 65535u, 65536u, 65537u, 200000u}) {
        SCOPED_TRACE(size);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        // A miscounted block would be read as the next header.
        const std::string data = unrepeatedBytes(size);
        // after.txt is the check on the block count: it comes out right only if reading resumed
        // exactly at its header.
        extraction result =
            run(tar_writer().file("sized.bin", data).file("after.txt", "next entry").zeroBlocks(2));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        EXPECT_EQ(summary(extracted()),
                  summary({{"sized.bin", data}, {"after.txt", "next entry"}}));
    }
}

TEST_F(Untar, ExtractsTheSameArchiveTwiceOverItsOwnOutput) {
    // A size-0 entry empties what is there; longer old contents are truncated.
    writeFile(destDir() / "empty.txt", "old contents");
    // Without truncation the file would read "new" followed by the rest of the old text.
    writeFile(destDir() / "short.txt", "old contents, longer than the new");
    const tar_writer tar = tar_writer()
                               .file("empty.txt", "")
                               .file("short.txt", "new")
                               .directory("sub/")
                               .file("sub/inner.txt", "inner")
                               .zeroBlocks(2);
    const tree expected = {
        {"empty.txt", ""}, {"short.txt", "new"}, {"sub", "<dir>"}, {"sub/inner.txt", "inner"}};
    // The destination is deliberately not cleared between passes. The first replaces the files
    // placed above, and the second meets its own output, including a "sub" directory that already
    // exists, which must not count as a failure.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        extraction result = run(tar);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        EXPECT_EQ(extracted(), expected);
    }
}

TEST_F(Untar, UsesAHundredByteNameWholeAndNothingAfterIt) {
    // 100 bytes fill the name field and leave no room for a NUL. Code that read on to the next NUL
    // would add the digits of the mode to the file name.
    const std::string name(100, 'n');
    tar_fields fields;
    fields.name = name;
    fields.mode = 0644; // the mode field follows the name directly
    extraction result = run(tar_writer().entry(fields, "full").zeroBlocks(2));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.lines, "");
    EXPECT_EQ(extracted(), (tree{{name, "full"}}));
}

TEST_F(Untar, PassesOverZeroBlocksWhereverTheyStand) {
    struct layout {
        const char* what;
        // Numbers of zero blocks before a.txt, between the two files and after b.txt.
        size_t before, between, after;
    };
    // With none at the end, data that stops exactly where a header would start is a normal end and
    // not an error. With four between the entries, b.txt must still be found, so zero blocks are
    // skipped and do not end the archive.
    for (const layout& l : std::vector<layout>{{"the usual two at the end", 0, 0, 2},
                                               {"none at the end", 0, 0, 0},
                                               {"many at the end", 0, 0, 7},
                                               {"at the start", 3, 0, 2},
                                               {"between entries", 0, 4, 0}}) {
        SCOPED_TRACE(l.what);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        extraction result = run(tar_writer()
                                    .zeroBlocks(l.before)
                                    .file("a.txt", "first")
                                    .zeroBlocks(l.between)
                                    .file("b.txt", "second")
                                    .zeroBlocks(l.after));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        EXPECT_EQ(extracted(), (tree{{"a.txt", "first"}, {"b.txt", "second"}}));
    }
}

TEST_F(Untar, DataThatEndsInsideAHeaderGivesTheCountThatCame) {
    // The header is valid as far as it goes, so what fails is its length and not its checksum.
    const std::string next = tarHeader(tar_fields{"b.txt"}, 1);
    // From one byte to one short of a full block. A count of 0 is missing on purpose: that is the
    // normal end covered by the test of zero blocks.
    for (size_t count : {1u, 100u, 511u}) {
        SCOPED_TRACE(count);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        extraction result =
            run(tar_writer().file("a.txt", "first").raw(next.substr(0, count)).bytes());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.lines,
                  prefix() + "cannot read full tar_header: " + std::to_string(count) + "\n");
        // The entry completed before the cut stays on disk; a failed run does not undo earlier
        // work.
        EXPECT_EQ(extracted(), (tree{{"a.txt", "first"}}));
    }
}

TEST_F(Untar, DataThatEndsInsideAFileKeepsTheBlocksWrittenSoFar) {
    struct cut {
        size_t size;   // of the member
        size_t blocks; // whole data blocks present
        size_t extra;  // bytes of the next one
    };
    // The larger member spans several 64 KiB runs: cut at the end of one and inside the next.
    for (cut c : {cut{1500, 0, 0}, cut{1500, 1, 0}, cut{1500, 2, 100}, cut{200000, 128, 0},
                  cut{200000, 130, 100}}) {
        SCOPED_TRACE(c.blocks * 512 + c.extra);
        const std::string data = unrepeatedBytes(c.size);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        // The header states the full size although less data follows, so the reader still expects
        // more when the archive ends.
        std::string tar = tarHeader(tar_fields{"big.bin"}, data.size()) +
                          data.substr(0, c.blocks * 512 + c.extra);
        extraction result = run(tar);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.lines, prefix() + "read failed: " + target("big.bin") + "\n");
        // Only whole blocks reach the file. For 1500 bytes cut after 2 blocks and 100 bytes, 1124
        // are present and 1024 are kept; for 130 blocks and 100 bytes the file ends at 66560. With
        // no block at all the file exists and is empty.
        EXPECT_EQ(summary(extracted()), summary({{"big.bin", data.substr(0, c.blocks * 512)}}));
    }
}

TEST_F(Untar, PassesOverOtherEntryTypesByTheirHeaderAlone) {
    struct type_case {
        const char* what;
        char typeflag;
        std::string linkname;
        std::string data;
    };
    // Without data the next entry follows directly; links are not made.
    for (const type_case& c : std::vector<type_case>{{"hard link", '1', "after.txt", ""},
                                                     {"symbolic link", '2', "after.txt", ""},
                                                     {"character device", '3', "", ""},
                                                     {"fifo", '6', "", ""}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        tar_fields fields;
        // No expected tree holds this name, so a link, device or file made from the entry would
        // show as an extra item.
        fields.name = "link";
        fields.typeflag = c.typeflag;
        fields.linkname = c.linkname;
        extraction result =
            run(tar_writer().entry(fields).file("after.txt", "after").zeroBlocks(2));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        // For the two links the target is the name of the next entry, which must come out as an
        // ordinary file with its own contents.
        EXPECT_EQ(extracted(), (tree{{"after.txt", "after"}}));
    }
    // With data, the first data block is read as a header and the run fails loudly, rather than
    // extracting the next entry under a wrong name.
    const std::string longName = std::string(120, 'l') + "/file.txt";
    for (const type_case& c :
         std::vector<type_case>{{"GNU long name", 'L', "", longName + std::string(1, '\0')},
                                {"pax extended header", 'x', "", "30 path=" + longName + "\n"},
                                {"pre-POSIX regular file", '\0', "", "old style data"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        tar_fields fields;
        // The same name serves all three cases, since only the type and the data decide the
        // outcome.
        fields.name = "././@LongLink";
        fields.typeflag = c.typeflag;
        // The data block is not all zeros, so it is not skipped like the filler blocks but has its
        // checksum tested, and that does not match.
        extraction result =
            run(tar_writer().entry(fields, c.data).file("after.txt", "after").zeroBlocks(2));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.lines, prefix() + "bad header csum\n");
        // The run stops at the bad block, so after.txt is not reached although its own header is
        // correct.
        EXPECT_EQ(extracted(), tree{});
    }
}

TEST_F(Untar, CreatesOneDirectoryLevelPerEntry) {
    struct directory_case {
        const char* what;
        std::string name;
        bool ok;
        tree result;
    };
    // A directory entry makes its last level only: "missing/sub/" fails for want of "missing",
    // whereas a file entry creates its parents. The final byte is cut without a look at what it
    // is, which turns "plainX" into "plain".
    const std::vector<directory_case> cases = {
        {"new", "made/", true, {{"made", "<dir>"}}},
        {"already there", "existing/", true, {{"existing", "<dir>"}}},
        {"inside an existing one",
         "existing/inner/",
         true,
         {{"existing", "<dir>"}, {"existing/inner", "<dir>"}}},
        {"no trailing slash: the last byte still goes", "plainX", true, {{"plain", "<dir>"}}},
        {"parent missing", "missing/sub/", false, {}},
    };
    for (const directory_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        // Present in each case, so that one entry can name it and another can be made inside it.
        fs::create_directory(destDir() / "existing");
        extraction result = run(tar_writer().directory(c.name).zeroBlocks(2));
        EXPECT_EQ(result.ok, c.ok);
        tree expected = c.result;
        // The cases that already list "existing" are unchanged by this; the others gain it, the
        // failing one included.
        expected["existing"] = "<dir>";
        EXPECT_EQ(extracted(), expected);
        if (c.ok) {
            EXPECT_EQ(result.lines, "");
        } else {
            // The name's '/' separators are handed to the system as they are.
            EXPECT_EQ(result.lines,
                      prefix() + "create dir failed: " + target("missing/sub") + "\n");
        }
    }
}

// No directory entries come first, so the three levels can only come from the file entry's own
// path.
TEST_F(Untar, CreatesTheMissingParentsOfAFile) {
    extraction result = run(tar_writer().file("a/b/c/file.txt", "deep").zeroBlocks(2));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.lines, "");
    EXPECT_EQ(
        extracted(),
        (tree{{"a", "<dir>"}, {"a/b", "<dir>"}, {"a/b/c", "<dir>"}, {"a/b/c/file.txt", "deep"}}));
}

TEST_F(Untar, AFileWhoseParentIsAFileFailsToOpen) {
    extraction result =
        run(tar_writer().file("f", "a file").file("f/g", "under a file").zeroBlocks(2));
    // Two lines come out in order: first the file tool's, when it finds a file where the parent
    // directory should be, then untar's own, when opening the target fails. The parent is shown
    // with a closing backslash, and the '/' of "f/g" has become '\', unlike in a directory entry's
    // message.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.lines, "filetool: createDirectoryParents(" + target("f") +
                                "\\): not a directory: " + target("f") + "\n" + prefix() +
                                "ostream failed: " + target("f\\g") + "\n");
    // The first file keeps its contents; the failed attempt to use it as a directory does not
    // touch it.
    EXPECT_EQ(extracted(), (tree{{"f", "a file"}}));
}

TEST_F(Untar, TakesTheDestinationWithOrWithoutATrailingBackslash) {
    // 700 bytes need two blocks and only one is supplied, so the run is bound to fail. That is
    // wanted: the failure line shows the path as untar joined it.
    const std::string data = bytePattern(700);
    const std::string tar = tar_writer().file("sub/whole.txt", "whole").bytes() +
                            tarHeader(tar_fields{"cut.bin"}, data.size()) + data.substr(0, 512);
    for (const std::string& given : {destination(), destination() + "\\"}) {
        SCOPED_TRACE(given);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        extraction result = extractBytes(dir.path() / "archive.tgz", gzipWrap(tar), given);
        EXPECT_FALSE(result.ok);
        // The same text is expected for both forms of the destination, so a separator that was
        // doubled or left out would show here.
        EXPECT_EQ(result.lines, prefix() + "read failed: " + target("cut.bin") + "\n");
        EXPECT_EQ(
            extracted(),
            (tree{{"sub", "<dir>"}, {"sub/whole.txt", "whole"}, {"cut.bin", data.substr(0, 512)}}));
    }
}

TEST_F(Untar, ReportsASizeFieldThatDoesNotParse) {
    struct size_case {
        const char* what;
        // The raw bytes of the header's size field, put in place of the number the writer would
        // compute; shown is how the message quotes them.
        std::string field;
        std::string shown;
    };
    // The base-256 field encodes 12, the true length, but that form is not accepted. Its quoted
    // text stops at the first NUL, which leaves the one byte 0x80, written as an escape. Eleven
    // sevens are 8589934591 in decimal, above the 32-bit limit of 4294967295.
    const std::vector<size_case> cases = {
        {"starts with a letter", "x0000000012", "x0000000012"},
        {"base-256", std::string("\x80\0\0\0\0\0\0\0\0\0\0\x0c", 12), "\\x80"},
        {"empty", std::string(12, '\0'), ""},
        {"spaces only", std::string(11, ' '), "           "},
        {"beyond 32 bits", "77777777777", "77777777777"},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.what);
        tar_fields fields;
        fields.name = "sized.bin";
        fields.sizeField = c.field;
        extraction result = run(tar_writer().entry(fields, "twelve bytes").zeroBlocks(2));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.lines,
                  prefix() + "bad size field \"" + c.shown + "\" in the header of sized.bin\n");
        // The size is parsed before the output file is opened, so not even an empty sized.bin is
        // left.
        EXPECT_EQ(extracted(), tree{});
    }
}

TEST_F(Untar, JoinsTheUstarPrefixToTheName) {
    // 155 bytes without a NUL, in three levels.
    const std::string longPrefix =
        std::string(50, 'p') + "/" + std::string(50, 'q') + "/" + std::string(53, 'r');
    // 50 + 1 + 50 + 1 + 53 = 155, the whole prefix field. One byte less would leave room for a
    // NUL, and the case would no longer test a field without one.
    ASSERT_EQ(longPrefix.size(), 155u);
    struct prefix_case {
        const char* what;
        tar_fields fields;
        tree result;
    };
    tar_fields inPrefix;
    inPrefix.prefix = "pre/fix";
    inPrefix.name = "file.txt";
    tar_fields fullPrefix;
    fullPrefix.prefix = longPrefix;
    fullPrefix.name = "f";
    tar_fields directory;
    directory.prefix = "pre";
    directory.name = "dir/";
    directory.typeflag = '5';
    // GNU tar's own format keeps other fields where the prefix would be.
    tar_fields gnu;
    // The magic ends in a space where POSIX has a NUL, and this difference is what tells the
    // reader to leave the prefix field alone.
    gnu.magic = "ustar ";
    // The length is given because a string built from the literal alone would end before the NUL.
    gnu.version = std::string(" \0", 2);
    gnu.prefix = "not/a/prefix";
    gnu.name = "gnu.txt";

    const std::vector<prefix_case> cases = {
        {"file", inPrefix, {{"pre", "<dir>"}, {"pre/fix", "<dir>"}, {"pre/fix/file.txt", "data"}}},
        {"a prefix that fills its field",
         fullPrefix,
         {{std::string(50, 'p'), "<dir>"},
          {std::string(50, 'p') + "/" + std::string(50, 'q'), "<dir>"},
          {longPrefix, "<dir>"},
          {longPrefix + "/f", "data"}}},
        {"directory", directory, {{"pre", "<dir>"}, {"pre/dir", "<dir>"}}},
        {"GNU magic: no prefix", gnu, {{"gnu.txt", "data"}}},
    };
    for (const prefix_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(destDir());
        fs::create_directory(destDir());
        tar_writer tar;
        if (c.fields.typeflag == '5') {
            // The parent needs an entry of its own here, as a directory entry does not create
            // missing levels. The file cases rely on their parents being made for them.
            tar.directory("pre/").entry(c.fields);
        } else {
            tar.entry(c.fields, "data");
        }
        extraction result = run(tar.zeroBlocks(2));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.lines, "");
        // For the GNU header, a "not" directory in the tree would mean that the prefix field had
        // been used after all.
        EXPECT_EQ(extracted(), c.result);
    }
}

} // namespace
} // namespace quon::test
