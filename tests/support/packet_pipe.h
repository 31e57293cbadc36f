// A pipe that keeps the boundaries of what is written into it: each WriteFile or _write call on
// its write end arrives as one packet, so tests can tell how many calls a buffer made, and of
// which sizes. Both ends are non-blocking, so an overfull pipe fails a write instead of hanging
// the test; read packets() often. Packets larger than 4096 bytes may arrive split on POSIX.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

namespace quon::test {

class packet_pipe {
public:
    packet_pipe();
    ~packet_pipe();
    packet_pipe(const packet_pipe&) = delete;
    packet_pipe& operator=(const packet_pipe&) = delete;

    // The write end as a Windows handle, owned by the pipe.
    HANDLE writeHandle() const { return handle; }
    // The write end as a C-runtime descriptor, owned by the pipe.
    int writeDescriptor() const { return descriptor; }
    // Every packet that arrived since the last call, oldest first.
    std::vector<std::string> packets();

private:
    HANDLE handle;
    int descriptor;
    intptr_t reader;
};

// Packet sizes, for comparing with an expected list of write calls.
inline std::vector<size_t> sizes(const std::vector<std::string>& packets) {
    std::vector<size_t> result;
    for (const std::string& p : packets) {
        result.push_back(p.size());
    }
    return result;
}

} // namespace quon::test
