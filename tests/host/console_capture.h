// con_out into a recording buffer for as long as it lives, so a test sees every byte written.
#pragma once

#include "stream/console.h"
#include "tests/support/recording_buf.h"

#include <string>

namespace quon::test {

class console_capture {
public:
    console_capture() : previous(con_out.rdbuf(&buffer)) {}
    ~console_capture() { con_out.rdbuf(previous); }
    console_capture(const console_capture&) = delete;
    console_capture& operator=(const console_capture&) = delete;

    const std::string& text() const { return buffer.text; }

private:
    recording_buf buffer;
    streambuf* previous;
};

} // namespace quon::test
