// The few socket calls the loopback server makes, over the sockets API of each system
// (loopback_server_posix.cpp, loopback_server_windows.cpp). Failures of set-up calls throw.
#pragma once

#include "tests/support/loopback_server.h"

#include <cstddef>
#include <cstdint>

namespace quon::test::loopback {

// Starts the system's sockets library where it needs starting; safe to call more than once.
void startSockets();

// A socket listening on 127.0.0.1 on a free port, which port receives.
native_socket listenOnLoopback(int receiveBuffer, uint16_t& port);

enum class readiness { ready, timed_out, failed };
readiness waitReadable(native_socket s, int milliseconds);

// The accepted connection, with Nagle's delay off so that each send leaves at once; -1 on
// failure.
native_socket acceptConnection(native_socket listener);

// All n bytes, in one send call unless the system takes fewer.
bool sendAll(native_socket s, const char* bytes, size_t n);

// > 0: bytes read; 0: the peer closed; < 0: an error.
long receiveSome(native_socket s, char* buffer, size_t capacity);

void closeSocket(native_socket s);
// Closes with a reset instead of the orderly end (SO_LINGER with a zero time).
void resetSocket(native_socket s);

} // namespace quon::test::loopback
