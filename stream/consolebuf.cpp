/*
 * Sends buffered bytes to a standard handle. Explicit flushes, a full array and destruction all
 * end in flushBuffer, whose writer reports how many bytes WriteFile took, 0 if it set nothing.
 */
#include "stream/consolebuf.h"

namespace quon {

consolebuf::consolebuf(DWORD id) : handle(GetStdHandle(id)) {
    setp(array, array + 255);
}

consolebuf::~consolebuf() {
    sync();
}

bool consolebuf::flushBuffer() {
    return writeOutPutArea([this](const char* bytes, int n) {
        DWORD written = 0;
        WriteFile(handle, bytes, static_cast<DWORD>(n), &written, nullptr); // only the count counts
        return static_cast<int>(written);
    });
}

int consolebuf::sync() {
    return flushBuffer() ? 0 : -1;
}

int consolebuf::overflow(int c) {
    return storeAndFlush(c, [this] { return flushBuffer(); });
}

} // namespace quon
