// Buffers never write again the bytes that already reached their file or handle, whatever a
// short write cut off. A real short write needs a file at its size limit (RLIMIT_FSIZE), which
// only POSIX has: Windows has no per-process file size limit, and Wine's non-blocking pipes take
// a write whole or not at all. So these run in the native build only.

#include "stream/consolebuf.h"
#include "stream/ofilebuf.h"
#include "stream/ostream.h"

#include "base/string.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/console_on.h"
#include "tests/support/short_write_file.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace quon {
namespace {

using test::bytePattern;
using test::consoleOn;
using test::readFile;
using test::temp_dir;

TEST(Consolebuf, BytesThatReachedTheHandleAreNotWrittenAgain) {
    test::temp_dir dir;
    std::filesystem::path path = dir.path() / "console";
    std::string text = bytePattern(300);
    {
        test::short_write_file file(path);
        std::unique_ptr<consolebuf> buffer = consoleOn(file.writeHandle());
        ostream os(buffer.get());
        // The 256-byte write stops after 100 bytes; the rest stays for the next one.
        file.limitSize(100);
        os << string(text.data(), text.size());
        EXPECT_EQ(test::readFile(path), text.substr(0, 100));
        file.lift();
        os << endl;
        EXPECT_EQ(os.rdstate(), 0u);
    }
    EXPECT_EQ(test::readFile(path), text + "\n");
}

TEST(Consolebuf, AShortWriteAtTheLineEndMakesTheStreamBad) {
    struct row {
        size_t limit;
        size_t length;
        std::string expected; // in the file once the limit is lifted and the rest flushed
    };
    const std::string text = bytePattern(300);
    const row rows[] = {
        // Part of the line reached the file.
        {50, 200, text.substr(0, 200) + "\n"},
        // Nothing did: the buffer is kept as it was, line feed included.
        {0, 200, text.substr(0, 200) + "\n"},
        // Nothing did, at the 256th byte: the write stops there, the rest is dropped.
        {0, 300, text.substr(0, 255)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.length << " bytes, limit " << r.limit);
        test::temp_dir dir;
        std::filesystem::path path = dir.path() / "console";
        test::short_write_file file(path);
        std::unique_ptr<consolebuf> buffer = consoleOn(file.writeHandle());
        ostream os(buffer.get());
        file.limitSize(r.limit);
        os << string(text.data(), r.length) << endl;
        EXPECT_EQ(os.rdstate(), ios::badbit);
        file.lift();
        os << "skipped" << endl;
        EXPECT_EQ(test::readFile(path), text.substr(0, r.limit));
        os.clear(0);
        os.flush();
        EXPECT_EQ(test::readFile(path), r.expected);
    }
}

TEST(Ofilebuf, BytesThatReachedTheFileAreNotWrittenAgain) {
    struct row {
        std::vector<int> requests;
        size_t limit;
        std::vector<int> taken; // per request while the limit holds
    };
    const row rows[] = {
        // The 256-byte flush of the third request stops after 50 bytes.
        {{100, 100, 100}, 50, {100, 100, 55}},
        // The direct write stops after 50 bytes.
        {{200}, 50, {50}},
        // The flush before a direct write stops after 50 bytes: nothing of the request is taken.
        {{100, 200}, 50, {100, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.requests));
        temp_dir dir;
        fs::path path = dir.path() / "file";
        std::string text = bytePattern(300);
        {
            test::short_write_file file(path);
            ofilebuf buffer(file.writeDescriptor());
            file.limitSize(r.limit);
            size_t offset = 0;
            for (size_t i = 0; i < r.requests.size(); ++i) {
                EXPECT_EQ(buffer.xsputn(text.data() + offset, r.requests[i]), r.taken[i]);
                offset += static_cast<size_t>(r.taken[i]);
            }
            EXPECT_EQ(readFile(path), text.substr(0, r.limit));
            file.lift();
            int rest = static_cast<int>(text.size() - offset);
            EXPECT_EQ(buffer.xsputn(text.data() + offset, rest), rest);
            EXPECT_EQ(buffer.sync(), 0);
        }
        EXPECT_EQ(readFile(path), text);
    }
}

} // namespace
} // namespace quon
