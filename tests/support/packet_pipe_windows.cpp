/*
 * Builds the pipe from a named pipe, with the server end as reader and a client end for writing.
 * The write end exists twice, as handle and as a duplicate behind descriptor, and each is closed
 * in its own way. packets() reads until ReadFile fails, which PIPE_NOWAIT makes it do at once when
 * no message is waiting.
 */
#include "tests/support/packet_pipe.h"

#include <fcntl.h>
#include <io.h>
#include <stdexcept>
#include <string>

namespace quon::test {

packet_pipe::packet_pipe() {
    static unsigned counter = 0;
    // Process id and counter together keep names apart, both between test processes and between
    // pipes of one process.
    std::wstring name = L"\\\\.\\pipe\\quon-test-" + std::to_wstring(GetCurrentProcessId()) +
                        L"-" + std::to_wstring(counter++);
    // Message mode keeps each write a message of its own.
    HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT, 1,
                                     1 << 20, 1 << 20, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("CreateNamedPipeW failed");
    }
    handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("CreateFileW on the pipe failed");
    }
    HANDLE copy;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    // The descriptor takes ownership of copy, so _close closes that too. _O_BINARY stops line
    // feeds from being expanded, which would change packet sizes.
    descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_WRONLY | _O_BINARY);
    reader = reinterpret_cast<intptr_t>(server);
}

packet_pipe::~packet_pipe() {
    _close(descriptor);
    CloseHandle(handle);
    CloseHandle(reinterpret_cast<HANDLE>(reader));
}

std::vector<std::string> packet_pipe::packets() {
    std::vector<std::string> result;
    static char buffer[1 << 20];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(reader), buffer, sizeof buffer, &n, nullptr)) {
            break;
        }
        result.emplace_back(buffer, n);
    }
    return result;
}


} // namespace quon::test
