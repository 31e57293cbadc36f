// console_capture: takes the place of con_out's buffer while alive and keeps every byte written
// to it. Safe to read from another thread, so that a loopback server can wait for the program to
// show a line before it sends more.
#pragma once

#include "stream/streambuf.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace quon::test {

class console_capture : public streambuf {
public:
    console_capture();
    ~console_capture() override;

    std::string text() const;
    // False when piece has not appeared within limit.
    bool waitFor(const std::string& piece,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;

    int xsputn(const char* s, int n) override;
    int overflow(int c) override;

private:
    streambuf* previous;
    mutable std::mutex lock;
    mutable std::condition_variable grown;
    std::string bytes;
};

} // namespace quon::test
