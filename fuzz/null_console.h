// Silences con_out for a fuzz run: the lines the code prints are not what a fuzzer checks, and
// writing them would dominate the run.
#pragma once

#include "stream/console.h"
#include "stream/streambuf.h"

namespace quon::fuzz {

class null_buffer : public streambuf {
public:
    int xsputn(const char*, int n) override { return n; }
    int overflow(int c) override { return c == -1 ? -1 : c; }
};

inline void silenceConsole() {
    static null_buffer sink;
    // Kept, so the console's own buffer stays reachable rather than leaked.
    static streambuf* console = con_out.rdbuf(&sink);
    (void)console;
}

} // namespace quon::fuzz
