/*
 * Replaces the default action for SIGABRT with a handler that prints fatalMessage and then ends
 * the process with exit code 3.
 */
#include "tests/support/fatal_probe.h"

#include "platform/fatal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace quon::test {

namespace {

void onAbort(int) {
    std::fprintf(stderr, "fatalMessage: %s\n", fatalMessage != nullptr ? fatalMessage : "(null)");
    std::fflush(stderr);
    std::_Exit(3);
}

} // namespace

void reportFatalOnAbort() {
    std::signal(SIGABRT, onAbort);
}

} // namespace quon::test
