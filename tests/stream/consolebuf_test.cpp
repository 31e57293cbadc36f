#include "stream/consolebuf.h"
#include "stream/ostream.h"

#include "tests/support/packet_pipe.h"

#include <gtest/gtest.h>

namespace quon {
namespace {

TEST(ConsoleSmoke, LineIsOneWrite) {
    test::packet_pipe pipe;
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, pipe.writeHandle());
    consolebuf buffer(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    ostream os(&buffer);
    os << std::string(300, 'x').c_str();
    EXPECT_EQ(test::sizes(pipe.packets()), std::vector<size_t>{256});
    os << endl;
    EXPECT_EQ(test::sizes(pipe.packets()), std::vector<size_t>{45});
}

} // namespace
} // namespace quon
