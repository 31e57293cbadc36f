// The sending of a request larger than the connection can buffer: a send that takes only part
// of it must be followed by a send of exactly the rest, and a failing send ends the download.
//
// Over loopback a blocking send takes everything unless something stops it after it has queued
// some bytes: a signal (it then returns that partial count) or the peer's reset. So the request is
// made larger than the connection can buffer, by a host name of eight million leading zeros
// ("000...0177.0.0.1" is 127.0.0.1 in the numeric forms the name lookup accepts), and the server
// reads nothing until the client is blocked in send. POSIX only: Windows has no signals, and its
// blocking send does not return early.

#include "app/download.h"

#include "tests/app/download_fixture.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace quon::test {
namespace {

// The system call a thread is blocked in, with its first three arguments.
struct blocked_call {
    long number = -1; // -1: running, or not to be told
    unsigned long long first = 0;
    unsigned long long second = 0;
    unsigned long long third = 0;
};

// From /proc, which names the call and its arguments while the thread is blocked in it.
blocked_call currentCall(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    blocked_call c;
    if (!(file >> c.number >> std::hex >> c.first >> c.second >> c.third)) {
        c.number = -1;
    }
    return c;
}

pid_t currentThread() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

std::atomic<int> interruptions{0};

// While alive, SIGUSR1 counts in interruptions. Without SA_RESTART, so that the interrupted call
// returns to its caller.
class interruption_handler {
public:
    interruption_handler() {
        interruptions = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { ++interruptions; };
        sigaction(SIGUSR1, &action, &previous);
    }
    ~interruption_handler() { sigaction(SIGUSR1, &previous, nullptr); }
    interruption_handler(const interruption_handler&) = delete;
    interruption_handler& operator=(const interruption_handler&) = delete;

private:
    struct sigaction previous {};
};

// Waits until thread is blocked in send (in another send than after, when given) while the bytes
// queued at the server stay the same.
bool blockedInSend(pid_t thread, native_socket connection, blocked_call& found,
                   const blocked_call* after = nullptr) {
    int queued = -1;
    int steady = 0;
    for (int round = 0; round < 1000 && steady < 10; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int now = 0;
        ioctl(static_cast<int>(connection), FIONREAD, &now);
        found = currentCall(thread);
        bool waiting = found.number == SYS_sendto && now > 0 && now == queued &&
                       (after == nullptr || found.second != after->second);
        steady = waiting ? steady + 1 : 0;
        queued = now;
    }
    return steady == 10;
}

const std::string hugeHost = std::string(8 << 20, '0') + "177.0.0.1";

using Send = download_fixture;

TEST_F(Send, APartialSendIsFollowedByExactlyTheRest) {
    interruption_handler handler;
    const std::string& host = hugeHost;
    const pid_t client = currentThread();
    const pthread_t clientThread = pthread_self();
    blocked_call first;
    blocked_call second;
    bool blocked = false;
    bool blockedAgain = false;
    {
        loopback_server server({call([&](native_socket connection) {
                                    blocked = blockedInSend(client, connection, first);
                                    pthread_kill(clientThread, SIGUSR1);
                                    blockedAgain = blocked && blockedInSend(client, connection,
                                                                            second, &first);
                                }),
                                readRequest(), sendBytes(responseHeader(3) + "abc")},
                               {4096, false});
        EXPECT_TRUE(fetchPackage(host.c_str(), server.port()));
        EXPECT_TRUE(server.request() == requestFor(host)) << "the request arrived changed";
        EXPECT_EQ(server.problem(), "");
    }
    ASSERT_TRUE(blocked) << "the client never blocked in send";
    ASSERT_TRUE(blockedAgain) << "no second send after the interruption";
    // send(socket, buffer, length): the second starts where the first stopped, for the rest.
    EXPECT_GT(second.second, first.second);
    EXPECT_EQ(second.second + second.third, first.second + first.third);
    EXPECT_EQ(first.third, requestFor(host).size());
    EXPECT_EQ(interruptions, 1);
    EXPECT_EQ(readFile(package()), "abc");
    EXPECT_TRUE(console.text().find("send failed") == std::string::npos);
}

// The reset ends the blocked send early with what it queued; the next send fails.
TEST_F(Send, AFailedSendEndsTheDownload) {
    const pid_t client = currentThread();
    bool blocked = false;
    loopback_server server({call([&](native_socket connection) {
                                blocked_call found;
                                blocked = blockedInSend(client, connection, found);
                            }),
                            resetConnection()},
                           {4096, false});
    EXPECT_FALSE(fetchPackage(hugeHost.c_str(), server.port()));
    ASSERT_TRUE(blocked) << "the client never blocked in send";
    EXPECT_EQ(expectErrorLine(console.text(), openingLines(hugeHost) + "send failed: ",
                              std::string("\n") + pauseLines),
              connectionResetError());
}

} // namespace
} // namespace quon::test
