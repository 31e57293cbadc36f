/*
 * Checks when the console buffer passes its bytes on, and what the stream reports when the handle
 * refuses them. Most cases build a buffer on a chosen handle, insert a byte pattern through an
 * ostream and look at the packets that arrive in a pipe. The last test uses the global con_out and
 * con_err, which share no buffer and are usable without any setup by the test.
 */
#include "stream/console.h"
#include "stream/consolebuf.h"

#include "base/string.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/console_on.h"
#include "tests/support/packet_pipe.h"
#include "tests/support/recording_buf.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <numeric>

namespace quon {
namespace {

using test::bytePattern;
using test::consoleOn;
using test::sizes;

std::string joined(const std::vector<std::string>& packets) {
    return std::accumulate(packets.begin(), packets.end(), std::string());
}

enum class ending { endl, flush, destroy };

// A block leaves as soon as it is full, without waiting for another byte. For 300 bytes, 256 go
// during the insertion and 44 stay, so endl writes 45. For 512 both blocks are already gone and
// endl writes only its line feed, while 255 bytes and the line feed fill exactly one block.
// Flushing an empty buffer writes nothing.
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
        // Indexed by the enumerator's value, so the order here must follow that of the enum.
        const char* endings[] = {"endl", "flush", "destruction"};
        SCOPED_TRACE(testing::Message()
                     << r.length << " bytes, then " << endings[static_cast<int>(r.end)]);
        test::packet_pipe pipe;
        std::unique_ptr<consolebuf> buffer = consoleOn(pipe.writeHandle());
        ostream os(buffer.get());
        std::string text = bytePattern(r.length);
        os << string(text.data(), text.size());
        // Collected before the ending runs, which keeps the writes caused by the text apart from
        // those caused by the ending.
        std::vector<std::string> written = pipe.packets();
        EXPECT_EQ(sizes(written), r.writesOfText);
        if (r.end == ending::endl) {
            os << endl;
            text += '\n';
        } else if (r.end == ending::flush) {
            os.flush();
        } else {
            // The destructor has to write what is left. The stream must not insert after this, as
            // its buffer is gone; the checks below ask it only for its state.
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
        // The shorter text fits in the buffer and fails only at the flush in endl; the longer one
        // fills a block and meets the handle during the insertion.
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

TEST(ConsoleStreams, ExistBeforeMainOnTheirOwnBuffers) {
    EXPECT_TRUE(con_out.good());
    EXPECT_TRUE(con_err.good());
    ASSERT_NE(con_out.rdbuf(), nullptr);
    EXPECT_NE(con_out.rdbuf(), con_err.rdbuf());

    test::recording_buf recorder;
    // The stream is global and the recorder is local, so the console buffer has to be put back
    // before the test ends.
    streambuf* console = con_out.rdbuf(&recorder);
    con_out << "swapped " << 42 << endl;
    EXPECT_EQ(recorder.text, "swapped 42\n");
    EXPECT_EQ(con_out.rdbuf(console), &recorder);
    EXPECT_TRUE(con_out.good());

    // An output-only buffer: nothing to read, no seeks.
    EXPECT_EQ(console->in_avail(), 0);
    EXPECT_EQ(console->sgetc(), -1);
    // This is the request tellp() makes, so the console has no position to report.
    EXPECT_EQ(console->seekoff(0, 1, ios::out), -1);
    // Its handle was looked up during static initialisation and takes a line.
    con_out << "[con_out reaches the standard output]" << endl;
    EXPECT_TRUE(con_out.good());
}

} // namespace
} // namespace quon
