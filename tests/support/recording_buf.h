// recording_buf: a buffer that keeps everything a stream hands it, for checking the bytes an
// insertion produced, the calls that carried them and how the stream reacts to a failing buffer.
#pragma once

#include "stream/ostream.h"
#include "stream/streambuf.h"

#include <climits>
#include <string>
#include <vector>

namespace quon::test {

// No put area of its own, so put() reaches overflow and write() reaches xsputn with every byte.
class recording_buf : public streambuf {
public:
    // Every byte taken, in order.
    std::string text;
    // The count asked of each xsputn call.
    std::vector<int> xsputnCounts;
    int syncs = 0;
    // The seekoff and seekpos calls, as "off <off> <dir> <which>" and "pos <pos> <which>".
    std::vector<std::string> seeks;

    // Each xsputn call takes at most this many bytes (a short count, not a failure).
    int takePerCall = INT_MAX;
    // Bytes taken in all before xsputn gives 0 and overflow -1.
    size_t room = SIZE_MAX;
    int syncResult = 0;
    int seekResult = -1;

    int xsputn(const char* s, int n) override;
    int overflow(int c) override;
    int sync() override;
    int seekoff(int off, int dir, int which) override;
    int seekpos(int pos, int which) override;
};

// What inserting value writes on a fresh stream with these settings.
template <typename T>
std::string inserted(const T& value, unsigned flags, unsigned width = 0, char fill = ' ') {
    recording_buf buffer;
    ostream os(&buffer);
    os.flags(flags);
    os.width(width);
    os.fill(fill);
    os << value;
    return buffer.text;
}

} // namespace quon::test
