/*
 * Makes itself con_out's buffer on construction and puts the earlier one back on destruction.
 * Writers append under the lock and then wake waitFor, which searches the whole text again.
 */
#include "tests/app/console_capture.h"

#include "stream/console.h"

namespace quon::test {

console_capture::console_capture() : previous(con_out.rdbuf(this)) {}

console_capture::~console_capture() {
    con_out.rdbuf(previous);
}

std::string console_capture::text() const {
    std::lock_guard<std::mutex> guard(lock);
    return bytes;
}

bool console_capture::waitFor(const std::string& piece, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> guard(lock);
    return grown.wait_for(guard, limit, [&] { return bytes.find(piece) != std::string::npos; });
}

int console_capture::xsputn(const char* s, int n) {
    {
        std::lock_guard<std::mutex> guard(lock);
        bytes.append(s, static_cast<size_t>(n));
    }
    grown.notify_all();
    return n;
}

int console_capture::overflow(int c) {
    // -1 carries no byte, so nothing is stored.
    if (c == -1) {
        return -1;
    }
    char byte = static_cast<char>(c);
    // xsputn takes the lock itself, so it must not be held here.
    xsputn(&byte, 1);
    return c;
}

} // namespace quon::test
