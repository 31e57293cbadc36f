// loopback_server: a scriptable HTTP server on 127.0.0.1 for tests of the download.
//
// It listens on a free port, accepts one connection on a thread of its own, reads the request up
// to its blank line, then plays its script: each step sends bytes (one send call), pauses, closes
// or resets the connection, or runs a test's function on the server thread. After the last step
// it keeps the connection open, as a keep-alive server does, until the client closes it or
// holdLimit passes, so that a client still waiting for bytes fails instead of hanging the test.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quon::test {

// A socket of the system's sockets API (a descriptor, or a Windows SOCKET).
using native_socket = intptr_t;

struct server_step {
    enum class kind { read_request, send, pause, close, reset, call };
    kind what;
    std::string bytes;
    int milliseconds = 0;
    std::function<void(native_socket)> action;
};

// Reads until the request's blank line (or the client's close).
server_step readRequest();
server_step sendBytes(std::string bytes);
server_step pauseFor(int milliseconds);
server_step closeConnection();
// An abortive close: the client's next call on the connection fails with a reset.
server_step resetConnection();
// Runs action with the connection on the server thread, between the steps around it.
server_step call(std::function<void(native_socket)> action);

struct server_options {
    // When not 0, the connection's SO_RCVBUF (set before listening, so it also bounds the TCP
    // window).
    int receiveBuffer = 0;
    // Whether a readRequest step comes before the script's first step.
    bool readRequestFirst = true;
};

class loopback_server {
public:
    static const int holdLimit = 10000; // milliseconds

    explicit loopback_server(std::vector<server_step> script,
                             server_options options = server_options());
    // Waits for the script to end (closing the connection if it is still held).
    ~loopback_server();
    loopback_server(const loopback_server&) = delete;
    loopback_server& operator=(const loopback_server&) = delete;

    uint16_t port() const { return listeningPort; }
    // The request bytes read so far.
    std::string request() const;
    // Empty, or what went wrong on the server side (no client came, a send failed).
    std::string problem() const;

private:
    void serve();
    void play(native_socket connection);
    bool readRequestFrom(native_socket connection);
    void hold(native_socket connection);
    bool stopping() const;
    void note(const std::string& what);

    std::vector<server_step> script;
    native_socket listener;
    uint16_t listeningPort = 0;
    mutable std::mutex lock;
    std::string received;
    std::string trouble;
    bool stop = false;
    std::thread thread;
};

// A loopback port with nothing listening on it (bound for a moment, then released).
uint16_t unusedLoopbackPort();

// The system's error codes for a refused and a reset connection (ECONNREFUSED, ECONNRESET;
// WSAECONNREFUSED, WSAECONNRESET).
unsigned connectionRefusedError();
unsigned connectionResetError();

} // namespace quon::test
