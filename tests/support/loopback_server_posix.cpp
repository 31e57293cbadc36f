/*
 * Carries out the server's socket calls on POSIX descriptors. boundSocket does the set-up shared
 * by listenOnLoopback and unusedLoopbackPort, of which only the first goes on to listen. A set-up
 * call that fails closes the descriptor before it throws, while waiting, accepting, sending and
 * receiving report failure through their results. Those four also start over when a signal
 * interrupts them, so a stray signal does not fail a test.
 */
#include "tests/support/loopback_server_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace quon::test {

namespace {

sockaddr_in loopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket bound to 127.0.0.1 on a free port; throws when that fails.
int boundSocket(int receiveBuffer, uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    if (receiveBuffer != 0 &&
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0) {
        ::close(fd);
        throw std::runtime_error("SO_RCVBUF failed");
    }
    // Port 0 asks the system for a free port; getsockname then writes the chosen one into address,
    // still in network byte order.
    sockaddr_in address = loopbackAddress(0);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

namespace loopback {

void startSockets() {}

native_socket listenOnLoopback(int receiveBuffer, uint16_t& port) {
    int fd = boundSocket(receiveBuffer, port);
    if (listen(fd, 1) != 0) {
        ::close(fd);
        throw std::runtime_error("listen failed");
    }
    return fd;
}

readiness waitReadable(native_socket s, int milliseconds) {
    pollfd p{static_cast<int>(s), POLLIN, 0};
    int n;
    do {
        // Each retry waits the full time again, so an interrupted wait can last longer than
        // milliseconds.
        n = poll(&p, 1, milliseconds);
    } while (n < 0 && errno == EINTR);
    // A hang-up or socket error also makes poll return 1, so ready can mean that the next receive
    // reports a close or a failure.
    return n < 0 ? readiness::failed : n == 0 ? readiness::timed_out : readiness::ready;
}

native_socket acceptConnection(native_socket listener) {
    int fd;
    do {
        fd = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

bool sendAll(native_socket s, const char* bytes, size_t n) {
    while (n > 0) {
        // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE and by
        // default end the test process.
        ssize_t k = ::send(static_cast<int>(s), bytes, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) {
            continue;
        }
        if (k <= 0) {
            return false;
        }
        // After a partial send the loop goes on with the rest: if 60 of 100 bytes are taken, 40
        // remain.
        bytes += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

long receiveSome(native_socket s, char* buffer, size_t capacity) {
    ssize_t n;
    do {
        n = ::recv(static_cast<int>(s), buffer, capacity, 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

void closeSocket(native_socket s) {
    ::close(static_cast<int>(s));
}

void resetSocket(native_socket s) {
    // Has to be set before the close, which then discards unsent data.
    linger abortive{1, 0};
    setsockopt(static_cast<int>(s), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(static_cast<int>(s));
}

} // namespace loopback

uint16_t unusedLoopbackPort() {
    uint16_t port;
    ::close(boundSocket(0, port));
    return port;
}

unsigned connectionRefusedError() {
    return ECONNREFUSED;
}

unsigned connectionResetError() {
    return ECONNRESET;
}

} // namespace quon::test
