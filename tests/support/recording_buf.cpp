/*
 * Answers a stream's calls with results a test sets beforehand and logs what was asked, so short
 * counts, a full buffer and failed seeks can be staged without a real device.
 */
#include "tests/support/recording_buf.h"

#include <algorithm>

namespace quon::test {

int recording_buf::xsputn(const char* s, int n) {
    xsputnCounts.push_back(n);
    size_t left = room - text.size();
    // With room 10, 8 bytes held and n 5, left is 2, so 2 bytes are taken.
    size_t taken = std::min({static_cast<size_t>(n), static_cast<size_t>(takePerCall), left});
    text.append(s, taken);
    return static_cast<int>(taken);
}

int recording_buf::overflow(int c) {
    // A c of -1 stores nothing and gives -1 even while there is room.
    if (c == -1 || text.size() >= room) {
        return -1;
    }
    text.push_back(static_cast<char>(c));
    return c;
}

int recording_buf::sync() {
    ++syncs;
    return syncResult;
}

int recording_buf::seekoff(int off, int dir, int which) {
    seeks.push_back("off " + std::to_string(off) + " " + std::to_string(dir) + " " +
                    std::to_string(which));
    return seekResult;
}

int recording_buf::seekpos(int pos, int which) {
    seeks.push_back("pos " + std::to_string(pos) + " " + std::to_string(which));
    return seekResult;
}

} // namespace quon::test
