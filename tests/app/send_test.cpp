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
#include <fstream>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace quon::test {
namespace {

std::atomic<int> interruptions{0};

void countInterruption(int) {
    ++interruptions;
}

// Where a thread is blocked, from /proc: the system call and its buffer and length arguments.
struct blocked_call {
    long number = -1; // -1: running, or not to be told
    unsigned long long buffer = 0;
    unsigned long long length = 0;
};

blocked_call currentCall(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    blocked_call c;
    std::string socket;
    if (!(file >> c.number >> socket >> std::hex >> c.buffer >> c.length)) {
        c.number = -1;
    }
    return c;
}

// The send thread is blocked in once the bytes queued at the server stay the same for a while;
// other than the one in after, when after is given.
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
                       (after == nullptr || found.buffer != after->buffer);
        steady = waiting ? steady + 1 : 0;
        queued = now;
    }
    return steady == 10;
}

const std::string hugeHost = std::string(8 << 20, '0') + "177.0.0.1";

using Send = download_fixture;

TEST_F(Send, APartialSendIsFollowedByExactlyTheRest) {
    struct sigaction action {};
    action.sa_handler = countInterruption; // no SA_RESTART: the send is not resumed inside
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    interruptions = 0;

    const std::string& host = hugeHost;
    const pid_t client = static_cast<pid_t>(syscall(SYS_gettid));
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
    sigaction(SIGUSR1, &previous, nullptr);
    ASSERT_TRUE(blocked) << "the client never blocked in send";
    ASSERT_TRUE(blockedAgain) << "no second send after the interruption";
    // The second send starts where the first one stopped and asks for the rest.
    EXPECT_GT(second.buffer, first.buffer);
    EXPECT_EQ(second.buffer + second.length, first.buffer + first.length);
    EXPECT_EQ(first.length, requestFor(host).size());
    EXPECT_EQ(interruptions, 1);
    EXPECT_EQ(readFile(package()), "abc");
    EXPECT_TRUE(console.text().find("send failed") == std::string::npos);
}

// The reset ends the blocked send early with what it queued; the next send fails.
TEST_F(Send, AFailedSendEndsTheDownload) {
    const pid_t client = static_cast<pid_t>(syscall(SYS_gettid));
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
