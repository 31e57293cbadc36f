#define QUON_WINSOCK_IMPLEMENTATION
#include "platform/winsock.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quon::winsock {

namespace {

// As Windows Sockets keeps it under Wine: a call that succeeds sets it to 0, so a receive that
// ends with the peer's close does not show the error of some earlier call.
int lastSocketError = 0;

int failWithErrno() {
    lastSocketError = errno;
    return -1;
}

int succeed(int result) {
    lastSocketError = 0;
    return result;
}

// getaddrinfo failures as the Windows Sockets lookup errors.
int lookupError(int code) {
    switch (code) {
    case EAI_NONAME:
        return 11001; // host not found
    case EAI_AGAIN:
        return 11002; // try again
    case EAI_FAIL:
        return 11003; // no recovery
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return 11004; // no address
    case EAI_SYSTEM:
        return errno;
    default:
        return 11003;
    }
}

// The result of the last successful lookup, as gethostbyname keeps it.
struct lookup_result {
    char name[256];
    uint32_t address;
    char* addressList[2];
    char* aliases[1];
    hostent entry;
} lastLookup;

int fdOf(SOCKET s) {
    return s <= 0x7FFFFFFF ? static_cast<int>(s) : -1;
}

} // namespace

int WSAStartup(uint16_t version, WSADATA* data) {
    if (data != nullptr) {
        memset(data, 0, sizeof *data);
        data->wVersion = version;
        data->wHighVersion = version;
    }
    return 0;
}

int WSAGetLastError() {
    return lastSocketError;
}

hostent* gethostbyname(const char* name) {
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int code = getaddrinfo(name, nullptr, &hints, &found);
    if (code != 0) {
        lastSocketError = lookupError(code);
        return nullptr;
    }
    const sockaddr_in* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    lookup_result& r = lastLookup;
    strncpy(r.name, name, sizeof r.name - 1);
    r.name[sizeof r.name - 1] = 0;
    memcpy(&r.address, &first->sin_addr, 4); // network order
    freeaddrinfo(found);
    r.addressList[0] = reinterpret_cast<char*>(&r.address);
    r.addressList[1] = nullptr;
    r.aliases[0] = nullptr;
    r.entry.h_name = r.name;
    r.entry.h_aliases = r.aliases;
    r.entry.h_addrtype = AF_INET;
    r.entry.h_length = 4;
    r.entry.h_addr_list = r.addressList;
    lastSocketError = 0;
    return &r.entry;
}

SOCKET socket(int family, int type, int protocol) {
    int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        failWithErrno();
        return ~static_cast<SOCKET>(0);
    }
    return static_cast<SOCKET>(succeed(fd));
}

// Parenthesised: optimised builds of the C library define htons as a macro.
uint16_t(htons)(uint16_t value) {
    return ::htons(value);
}

int connect(SOCKET s, const sockaddr* address, int length) {
    int result;
    do {
        result = ::connect(fdOf(s), reinterpret_cast<const ::sockaddr*>(address),
                           static_cast<socklen_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? succeed(0) : failWithErrno();
}

int send(SOCKET s, const char* bytes, int count, int flags) {
    ssize_t n;
    do {
        n = ::send(fdOf(s), bytes, static_cast<size_t>(count), flags | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? failWithErrno() : succeed(static_cast<int>(n));
}

int recv(SOCKET s, char* buffer, int capacity, int flags) {
    ssize_t n;
    do {
        n = ::recv(fdOf(s), buffer, static_cast<size_t>(capacity), flags);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? failWithErrno() : succeed(static_cast<int>(n));
}

int closesocket(SOCKET s) {
    return close(fdOf(s)) == 0 ? succeed(0) : failWithErrno();
}

} // namespace quon::winsock
