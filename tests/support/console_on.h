// A console buffer on a chosen handle, made the way the program makes its own: through the
// standard output handle, which is put back afterwards.
#pragma once

#include "stream/consolebuf.h"

#include <memory>

namespace quon::test {

inline std::unique_ptr<consolebuf> consoleOn(HANDLE handle) {
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
    auto buffer = std::make_unique<consolebuf>(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    return buffer;
}

} // namespace quon::test
