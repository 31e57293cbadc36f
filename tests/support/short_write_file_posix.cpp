/*
 * Cuts writes short by lowering the soft file size limit of the whole process. The saved limit and
 * signal handler are shared by all objects, so a second object must not be limited while a first
 * one is.
 */
#include "tests/support/short_write_file.h"

#include "platform/posix/handle.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace quon::test {

namespace {

rlimit savedLimit;
void (*savedHandler)(int);

} // namespace

short_write_file::short_write_file(const std::filesystem::path& path) : limited(false) {
    descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        throw std::runtime_error("cannot create " + path.string());
    }
}

short_write_file::~short_write_file() {
    lift();
    close(descriptor);
}

HANDLE short_write_file::writeHandle() const {
    return posix::handleFromFd(descriptor);
}

void short_write_file::limitSize(size_t bytes) {
    // Saving again on a second call would record the capped limit and SIG_IGN as the state to
    // restore.
    if (!limited) {
        getrlimit(RLIMIT_FSIZE, &savedLimit);
        // Past the limit write fails with EFBIG instead of killing the process.
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Set before setrlimit, so that lift restores the handler even when the call below throws.
        limited = true;
    }
    rlimit capped = savedLimit;
    capped.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &capped) != 0) {
        throw std::runtime_error("setrlimit failed");
    }
}

void short_write_file::lift() {
    if (limited) {
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, savedHandler);
        limited = false;
    }
}

} // namespace quon::test
