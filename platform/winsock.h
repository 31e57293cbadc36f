// The Windows Sockets interface the program is written against.
//
// On Windows this is the system's <winsock2.h>. Elsewhere it declares the subset the program
// calls, implemented over POSIX sockets in platform/posix/winsock.cpp. The POSIX names of these
// calls are the same as the Windows ones, so the declarations live in a namespace of their own and
// are brought into the global one; a file that includes the system's socket headers must not
// include this one.
#pragma once

#include "platform/win32.h"

#ifdef _WIN32

#include <winsock2.h>

#else

#include <stdint.h>

namespace quon::winsock {

typedef uintptr_t SOCKET;

struct WSADATA {
    uint16_t wVersion;
    uint16_t wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
};

struct in_addr {
    uint32_t s_addr;
};

struct sockaddr {
    uint16_t sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    uint16_t sin_family;
    uint16_t sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

int WSAStartup(uint16_t version, WSADATA* data);
// The error of the last failed socket call: an errno value, or 11001 to 11004 for a failed name
// lookup (the Windows Sockets numbers, whose texts FormatMessageW gives).
int WSAGetLastError();

// IPv4 addresses only, from the hosts file and DNS.
hostent* gethostbyname(const char* name);
SOCKET socket(int family, int type, int protocol);
uint16_t htons(uint16_t value);
int connect(SOCKET s, const sockaddr* address, int length);
// Never raises SIGPIPE: a closed peer is an error result.
int send(SOCKET s, const char* bytes, int count, int flags);
int recv(SOCKET s, char* buffer, int capacity, int flags);
int closesocket(SOCKET s);

} // namespace quon::winsock

#ifndef QUON_WINSOCK_IMPLEMENTATION
using namespace quon::winsock;
#define AF_INET 2
#define SOCK_STREAM 1
#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)
#endif

#endif
