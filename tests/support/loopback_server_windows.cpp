/*
 * Carries out the server's socket calls over Winsock. Sockets for listening or for finding a free
 * port come from boundSocket, which makes sure the library is started first. A SOCKET travels as a
 * native_socket and is cast back at each call. Set-up failures throw after closing the socket, and
 * later failures come back as results.
 */
#include "tests/support/loopback_server_socket.h"

#include <stdexcept>
#include <winsock2.h>

namespace quon::test {

namespace {

sockaddr_in loopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SOCKET boundSocket(int receiveBuffer, uint16_t& port) {
    // unusedLoopbackPort can run before any loopback_server exists, so the library is started here
    // as well as in that constructor.
    loopback::startSockets();
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
        throw std::runtime_error("socket failed");
    }
    if (receiveBuffer != 0 &&
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                   sizeof receiveBuffer) != 0) {
        closesocket(s);
        throw std::runtime_error("SO_RCVBUF failed");
    }
    sockaddr_in address = loopbackAddress(0);
    int size = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        closesocket(s);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return s;
}

} // namespace

namespace loopback {

void startSockets() {
    // Counted by the system; left started until the process ends, as the program does.
    static bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    // The initializer runs once per process, even with several threads calling. Its result is
    // kept, so after a failure each later call throws without trying again.
    if (!started) {
        throw std::runtime_error("WSAStartup failed");
    }
}

native_socket listenOnLoopback(int receiveBuffer, uint16_t& port) {
    SOCKET s = boundSocket(receiveBuffer, port);
    if (listen(s, 1) != 0) {
        closesocket(s);
        throw std::runtime_error("listen failed");
    }
    return static_cast<native_socket>(s);
}

readiness waitReadable(native_socket s, int milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(static_cast<SOCKET>(s), &readable);
    // Split into seconds and microseconds: 1250 ms becomes 1 and 250000, and a 20 ms slice becomes
    // 0 and 20000.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // Winsock ignores the first argument. select overwrites the set it is given, which is why the
    // set is built afresh on each call.
    int n = select(0, &readable, nullptr, nullptr, &limit);
    return n == SOCKET_ERROR ? readiness::failed : n == 0 ? readiness::timed_out : readiness::ready;
}

native_socket acceptConnection(native_socket listener) {
    SOCKET s = accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) {
        // serve compares the result with -1, so INVALID_SOCKET is turned into that value here.
        return -1;
    }
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return static_cast<native_socket>(s);
}

bool sendAll(native_socket s, const char* bytes, size_t n) {
    while (n > 0) {
        // send takes its length as an int, so a larger n goes out in pieces of at most 0x40000000
        // bytes (1 GiB).
        int piece = n > 0x40000000 ? 0x40000000 : static_cast<int>(n);
        int k = ::send(static_cast<SOCKET>(s), bytes, piece, 0);
        if (k <= 0) {
            return false;
        }
        bytes += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

long receiveSome(native_socket s, char* buffer, size_t capacity) {
    int piece = capacity > 0x40000000 ? 0x40000000 : static_cast<int>(capacity);
    // Capping the capacity only shortens one read; callers already have to accept fewer bytes than
    // they asked for. SOCKET_ERROR is -1, which fits the negative result for an error.
    return ::recv(static_cast<SOCKET>(s), buffer, piece, 0);
}

void closeSocket(native_socket s) {
    closesocket(static_cast<SOCKET>(s));
}

void resetSocket(native_socket s) {
    linger abortive{1, 0};
    setsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_LINGER,
               reinterpret_cast<const char*>(&abortive), sizeof abortive);
    closesocket(static_cast<SOCKET>(s));
}

} // namespace loopback

uint16_t unusedLoopbackPort() {
    uint16_t port;
    closesocket(boundSocket(0, port));
    return port;
}

unsigned connectionRefusedError() {
    return WSAECONNREFUSED;
}

unsigned connectionResetError() {
    return WSAECONNRESET;
}

} // namespace quon::test
