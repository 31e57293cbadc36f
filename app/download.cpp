/*
 * Runs the update's network half as one straight sequence on a blocking socket: look up the host,
 * connect, send the request, receive, save. fetchPackage leaves at the first failure through fail,
 * whose false becomes its own result, so an early return needs no other clean-up than the socket
 * owner's. The receive loop hands the bytes of each recv to an http_response, which alone decides
 * when the body is whole. downloadPackage goes on to the install only after a true result. Winsock
 * must have been started before any of this is called.
 */
#include "app/download.h"

#include "app/http_response.h"
#include "app/install.h"
#include "app/settings.h"
#include "host/error_text.h"
#include "host/wait_for_key.h"
#include "platform/winsock.h"
#include "stream/console.h"
#include "stream/fstream.h"

#include <string.h>

namespace quon {

namespace {

// Closes its socket on every way out.
class socket_owner {
public:
    explicit socket_owner(SOCKET s) : s(s) {}
    ~socket_owner() {
        if (s != INVALID_SOCKET) {
            closesocket(s);
        }
    }
    // A copy would close the same handle twice, and the second close could hit a socket opened
    // since.
    socket_owner(const socket_owner&) = delete;
    socket_owner& operator=(const socket_owner&) = delete;
    SOCKET get() const { return s; }

private:
    SOCKET s;
};

// One line, then the pause. The error text is taken before anything else can change it.
bool fail(const char* message, const string& detail) {
    con_out << message << detail << endl;
    waitForKey();
    return false;
}

// With version 6.36.2 the request line reads "GET /mirendos/6.36.2/quon-6.36.2.tgz HTTP/1.1". The
// server may keep an HTTP/1.1 connection open after the body, so the receiver goes by the content
// length and not by the close.
string request(const char* host) {
    string text("GET /mirendos/");
    text.append(packageVersion).append("/quon-").append(packageVersion);
    text.append(".tgz HTTP/1.1\r\n");
    text.append("Host: ").append(host).append("\r\n");
    text.append("User-Agent: Quon\r\n");
    text.append("\r\n");
    return text;
}

bool save(const string& body) {
    // Binary and write-only; 52 also holds out and a bit that opening ignores.
    ofstream file(packageFile, 52);
    if (file.fail()) {
        return fail("could not open", string());
    }
    file << body;
    if (file.fail()) {
        return fail("could not write", string());
    }
    return true;
}

} // namespace

bool fetchPackage(const char* host, uint16_t port) {
    con_out << "resolving " << host << endl;
    // The result belongs to Winsock and must not be freed; a later lookup on this thread may
    // overwrite it.
    hostent* found = gethostbyname(host);
    if (found == nullptr) {
        return fail("could not resolve upgrade host ", socketErrorText());
    }
    socket_owner connection(socket(AF_INET, SOCK_STREAM, 0));
    if (connection.get() == INVALID_SOCKET) {
        return fail("socket failed: ", socketErrorText());
    }
    con_out << "connecting to " << host << endl;
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // gethostbyname gives IPv4 addresses, hence 4 bytes, already in network order.
    memcpy(&address.sin_addr, found->h_addr_list[0], 4); // only the first address is tried
    if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
        SOCKET_ERROR) {
        return fail("could not connect: ", socketErrorText());
    }
    con_out << "sending request" << endl;

    string bytes = request(host);
    // send may take less than it was given: if 60 of 100 bytes go out first, the next round offers
    // the 40 bytes from offset 60.
    for (size_t sent = 0; sent < bytes.length();) {
        int k = send(connection.get(), bytes.data() + sent, static_cast<int>(bytes.length() - sent),
                     0);
        if (k <= 0) {
            return fail("send failed: ", socketErrorText());
        }
        sent += static_cast<size_t>(k);
    }

    http_response response;
    char buffer[8192];
    for (;;) {
        int n = recv(connection.get(), buffer, sizeof buffer, 0);
        // 0 means that the peer closed the connection. The loop is left as soon as the body is
        // complete, so a close seen here came too early and counts as a failure.
        if (n <= 0) {
            // The leading line feed ends an open progress line.
            return fail("\nrecv failed: ", socketErrorText());
        }
        http_response::state state = response.receive(buffer, static_cast<size_t>(n));
        if (state == http_response::state::bad_response) {
            return fail("\n\nbad http response:\n\n", response.headerBlock());
        }
        if (response.contentLength() != 0) {
            // No line end and no flush: the line shows as the console buffer fills.
            con_out << "\rdownloading " << static_cast<unsigned>(response.percentage())
                    << "% complete";
        }
        if (state == http_response::state::complete) {
            break;
        }
    }
    con_out << endl;
    con_out << "uncompressing" << endl;
    return save(response.body());
}

void downloadPackage(const char* host, uint16_t port) {
    if (fetchPackage(host, port)) {
        installPackage();
    }
}

} // namespace quon
