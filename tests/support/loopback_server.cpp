/*
 * Plays a list of steps to one client on a background thread. The constructor prepares the script
 * and the listening socket, then starts the thread, which waits in serve for the client and hands
 * the connection to play. The test's thread and the server's share received, trouble and stop, all
 * under lock. Socket waits are cut into short slices so that a stop from the destructor is soon
 * noticed, and failures are kept as text for problem().
 */
#include "tests/support/loopback_server.h"

#include "tests/support/loopback_server_socket.h"

#include <chrono>
#include <stdexcept>

namespace quon::test {

namespace {

// How long a wait lasts before the server looks at its stop flag again.
const int slice = 20; // milliseconds
// How long the server waits for its one client.
const int acceptLimit = 30000; // milliseconds

} // namespace

server_step readRequest() {
    return {server_step::kind::read_request, {}, 0, {}};
}

server_step sendBytes(std::string bytes) {
    return {server_step::kind::send, std::move(bytes), 0, {}};
}

server_step pauseFor(int milliseconds) {
    return {server_step::kind::pause, {}, milliseconds, {}};
}

server_step closeConnection() {
    return {server_step::kind::close, {}, 0, {}};
}

server_step resetConnection() {
    return {server_step::kind::reset, {}, 0, {}};
}

server_step call(std::function<void(native_socket)> action) {
    return {server_step::kind::call, {}, 0, std::move(action)};
}

loopback_server::loopback_server(std::vector<server_step> steps, server_options options)
    : script(std::move(steps)) {
    if (options.readRequestFirst) {
        // With this step in front, a script of a single sendBytes answers only after the whole
        // request has arrived.
        script.insert(script.begin(), readRequest());
    }
    loopback::startSockets();
    listener = loopback::listenOnLoopback(options.receiveBuffer, listeningPort);
    // Started last, because serve reads script and listener without the lock; both must be final
    // by now.
    thread = std::thread([this] { serve(); });
}

loopback_server::~loopback_server() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
    }
    // Joined after the guard is gone: the thread takes lock in stopping() and could not finish
    // while it was held here. The listener is closed only once the thread has stopped using it.
    thread.join();
    loopback::closeSocket(listener);
}

std::string loopback_server::request() const {
    std::lock_guard<std::mutex> guard(lock);
    return received;
}

std::string loopback_server::problem() const {
    std::lock_guard<std::mutex> guard(lock);
    return trouble;
}

bool loopback_server::stopping() const {
    std::lock_guard<std::mutex> guard(lock);
    return stop;
}

void loopback_server::note(const std::string& what) {
    std::lock_guard<std::mutex> guard(lock);
    // The first problem stays, as later ones may be mere consequences of it.
    if (trouble.empty()) {
        trouble = what;
    }
}

void loopback_server::serve() {
    // Counts slices rather than clock time: 30000 / 20 gives at most 1500 waits.
    for (int waited = 0; waited < acceptLimit && !stopping(); waited += slice) {
        loopback::readiness r = loopback::waitReadable(listener, slice);
        if (r == loopback::readiness::failed) {
            note("waiting for the client failed");
            return;
        }
        if (r == loopback::readiness::ready) {
            native_socket connection = loopback::acceptConnection(listener);
            if (connection == -1) {
                note("accept failed");
                return;
            }
            play(connection);
            return;
        }
    }
    note("no client came");
}

void loopback_server::play(native_socket connection) {
    // Every return in this loop has closed the connection first. A close or reset step also drops
    // the steps after it and skips hold.
    for (const server_step& s : script) {
        switch (s.what) {
        case server_step::kind::read_request:
            if (!readRequestFrom(connection)) {
                loopback::closeSocket(connection);
                return;
            }
            break;
        case server_step::kind::send:
            if (!loopback::sendAll(connection, s.bytes.data(), s.bytes.size())) {
                note("send failed");
                loopback::closeSocket(connection);
                return;
            }
            break;
        case server_step::kind::pause:
            std::this_thread::sleep_for(std::chrono::milliseconds(s.milliseconds));
            break;
        case server_step::kind::close:
            loopback::closeSocket(connection);
            return;
        case server_step::kind::reset:
            loopback::resetSocket(connection);
            return;
        case server_step::kind::call:
            s.action(connection);
            break;
        }
    }
    hold(connection);
    loopback::closeSocket(connection);
}

bool loopback_server::readRequestFrom(native_socket connection) {
    char buffer[65536];
    for (int waited = 0; waited < holdLimit && !stopping();) {
        loopback::readiness r = loopback::waitReadable(connection, slice);
        if (r == loopback::readiness::timed_out) {
            // Only idle slices count towards holdLimit, so 10000 / 20 allows 500 of them however
            // long the arriving data takes.
            waited += slice;
            continue;
        }
        long n = r == loopback::readiness::ready
                     ? loopback::receiveSome(connection, buffer, sizeof buffer)
                     : -1;
        // After a ready wait, 0 is the client's orderly close; -1 covers a failed wait as well as
        // a failed receive.
        if (n <= 0) {
            note(n == 0 ? "the client closed before its request ended"
                        : "reading the request failed");
            return false;
        }
        std::lock_guard<std::mutex> guard(lock);
        // Only the new bytes and the three before them can complete the blank line.
        size_t from = received.size() < 3 ? 0 : received.size() - 3;
        received.append(buffer, static_cast<size_t>(n));
        if (received.find("\r\n\r\n", from) != std::string::npos) {
            return true;
        }
    }
    note("the request did not end");
    return false;
}

// Reads and drops whatever else comes, until the client closes.
void loopback_server::hold(native_socket connection) {
    char buffer[4096];
    for (int waited = 0; waited < holdLimit && !stopping();) {
        loopback::readiness r = loopback::waitReadable(connection, slice);
        if (r == loopback::readiness::timed_out) {
            waited += slice;
            continue;
        }
        // Reading is also how the client's close is noticed: the socket turns ready and
        // receiveSome returns 0.
        if (r == loopback::readiness::failed ||
            loopback::receiveSome(connection, buffer, sizeof buffer) <= 0) {
            return;
        }
    }
}

} // namespace quon::test
