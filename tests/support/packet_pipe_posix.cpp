/*
 * Opens a pipe in packet mode whose one write descriptor serves as both handle and descriptor, so
 * the destructor closes it just once.
 */
#include "tests/support/packet_pipe.h"

#include "platform/posix/handle.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace quon::test {

packet_pipe::packet_pipe() {
    int fds[2];
    // O_DIRECT: packet mode, one read per write.
    if (pipe2(fds, O_DIRECT | O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20); // room for many packets between reads
    reader = fds[0];
    descriptor = fds[1];
    handle = posix::handleFromFd(fds[1]);
}

packet_pipe::~packet_pipe() {
    close(static_cast<int>(reader));
    close(descriptor);
}

std::vector<std::string> packet_pipe::packets() {
    std::vector<std::string> result;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(static_cast<int>(reader), buffer, sizeof buffer);
        // With the reader non-blocking, an empty pipe gives -1 at once instead of waiting; that is
        // the normal way out of the loop.
        if (n <= 0) {
            break;
        }
        result.emplace_back(buffer, static_cast<size_t>(n));
    }
    return result;
}


} // namespace quon::test
