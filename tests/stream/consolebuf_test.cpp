#include "stream/console.h"
#include "stream/consolebuf.h"

#include "base/string.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/packet_pipe.h"
#include "tests/support/recording_buf.h"
#include "tests/support/short_write_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <numeric>

namespace quon {
namespace {

using test::bytePattern;
using test::sizes;

// A console buffer on handle, looked up as the program looks it up: as the standard output.
std::unique_ptr<consolebuf> consoleOn(HANDLE handle) {
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
    auto buffer = std::make_unique<consolebuf>(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    return buffer;
}

std::string joined(const std::vector<std::string>& packets) {
    return std::accumulate(packets.begin(), packets.end(), std::string());
}

enum class ending { endl, flush, destroy };

TEST(Consolebuf, BytesLeaveInBlocksOf256OrAtAFlush) {
    struct row {
        size_t length;
        ending end;
        std::vector<size_t> writesOfText;
        std::vector<size_t> writesOfEnding;
    };
    const row rows[] = {
        {300, ending::endl, {256}, {45}},     {255, ending::endl, {}, {256}},
        {254, ending::endl, {}, {255}},       {600, ending::endl, {256, 256}, {89}},
        {512, ending::endl, {256, 256}, {1}}, {10, ending::flush, {}, {10}},
        {0, ending::flush, {}, {}},           {10, ending::destroy, {}, {10}},
        {300, ending::destroy, {256}, {44}},
    };
    for (const row& r : rows) {
        const char* endings[] = {"endl", "flush", "destruction"};
        SCOPED_TRACE(testing::Message()
                     << r.length << " bytes, then " << endings[static_cast<int>(r.end)]);
        test::packet_pipe pipe;
        std::unique_ptr<consolebuf> buffer = consoleOn(pipe.writeHandle());
        ostream os(buffer.get());
        std::string text = bytePattern(r.length);
        os << string(text.data(), text.size());
        std::vector<std::string> written = pipe.packets();
        EXPECT_EQ(sizes(written), r.writesOfText);
        if (r.end == ending::endl) {
            os << endl;
            text += '\n';
        } else if (r.end == ending::flush) {
            os.flush();
        } else {
            buffer.reset();
        }
        std::vector<std::string> rest = pipe.packets();
        EXPECT_EQ(sizes(rest), r.writesOfEnding);
        EXPECT_EQ(joined(written) + joined(rest), text);
        EXPECT_EQ(os.rdstate(), 0u);
    }
}

TEST(Consolebuf, AHandleThatFailsMakesTheStreamBad) {
    for (HANDLE handle : {INVALID_HANDLE_VALUE, HANDLE(nullptr)}) {
        for (size_t length : {10, 300}) {
            SCOPED_TRACE(testing::Message() << "handle " << handle << ", " << length << " bytes");
            std::unique_ptr<consolebuf> buffer = consoleOn(handle);
            ostream os(buffer.get());
            std::string text = bytePattern(length);
            os << string(text.data(), text.size()) << "more" << endl;
            EXPECT_EQ(os.rdstate(), ios::badbit);
            EXPECT_EQ(buffer->sync(), -1);
        }
    }
}

TEST(Consolebuf, BytesThatReachedTheHandleAreNotWrittenAgain) {
    if (const char* reason = test::short_write_file::unavailable()) {
        GTEST_SKIP() << reason;
    }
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
    if (const char* reason = test::short_write_file::unavailable()) {
        GTEST_SKIP() << reason;
    }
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

TEST(ConsoleStreams, ExistBeforeMainOnTheirOwnBuffers) {
    EXPECT_TRUE(con_out.good());
    EXPECT_TRUE(con_err.good());
    ASSERT_NE(con_out.rdbuf(), nullptr);
    EXPECT_NE(con_out.rdbuf(), con_err.rdbuf());

    test::recording_buf recorder;
    streambuf* console = con_out.rdbuf(&recorder);
    con_out << "swapped " << 42 << endl;
    EXPECT_EQ(recorder.text, "swapped 42\n");
    EXPECT_EQ(con_out.rdbuf(console), &recorder);
    EXPECT_TRUE(con_out.good());

    // An output-only buffer: nothing to read, no seeks.
    EXPECT_EQ(console->in_avail(), 0);
    EXPECT_EQ(console->sgetc(), -1);
    EXPECT_EQ(console->seekoff(0, 1, ios::out), -1);
    // Its handle was looked up during static initialisation and takes a line.
    con_out << "[con_out reaches the standard output]" << endl;
    EXPECT_TRUE(con_out.good());
}

} // namespace
} // namespace quon
