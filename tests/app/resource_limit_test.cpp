// The download's failures that need the system to refuse a resource: a socket when the process
// has no descriptor left, and the package's bytes when the file may not grow. POSIX only: the
// limits are RLIMIT_NOFILE and RLIMIT_FSIZE, which Windows does not have.

#include "app/download.h"

#include "tests/app/download_fixture.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quon::test {
namespace {

// Lowers one limit while alive.
class lowered_limit {
public:
    lowered_limit(int resource, rlim_t value) : resource(resource) {
        getrlimit(resource, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = value;
        ok = setrlimit(resource, &lowered) == 0;
    }
    ~lowered_limit() { setrlimit(resource, &saved); }
    lowered_limit(const lowered_limit&) = delete;
    lowered_limit& operator=(const lowered_limit&) = delete;

    bool ok;

private:
    int resource;
    rlimit saved;
};

using ResourceLimit = download_fixture;

TEST_F(ResourceLimit, NoDescriptorLeftForTheSocket) {
    const uint16_t port = unusedLoopbackPort();
    int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    bool fetched;
    {
        // Every descriptor below the limit is in use.
        lowered_limit descriptors(RLIMIT_NOFILE, static_cast<rlim_t>(lowestFree));
        ASSERT_TRUE(descriptors.ok);
        fetched = fetchPackage("127.0.0.1", port);
    }
    EXPECT_FALSE(fetched);
    EXPECT_EQ(expectErrorLine(console.text(), "resolving 127.0.0.1\nsocket failed: ",
                              std::string("\n") + pauseLines),
              static_cast<unsigned>(EMFILE));
}

TEST_F(ResourceLimit, APackageFileThatCannotGrow) {
    const std::string body = bytePattern(5000);
    loopback_server server({sendBytes(responseHeader(body.size()) + body)});
    bool fetched;
    {
        // Beyond the limit a write fails with EFBIG instead of raising SIGXFSZ.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        lowered_limit fileSize(RLIMIT_FSIZE, 1000);
        ASSERT_TRUE(fileSize.ok);
        fetched = fetchPackage("127.0.0.1", server.port());
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(fetched);
    // The body arrives in receives of at most 8192 bytes, here in one.
    EXPECT_EQ(console.text(), openingLines("127.0.0.1") + progress({100}) +
                                  "\nuncompressing\ncould not write\n" + pauseLines);
}

} // namespace
} // namespace quon::test
