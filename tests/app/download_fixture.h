// What the download tests share: a temporary current directory (quon.tgz lands there), the
// console captured, Windows Sockets started as the entry starts it, and the texts of the
// console lines the download writes.
#pragma once

#include "tests/app/console_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quon::test {

class download_fixture : public ::testing::Test {
protected:
    download_fixture();
    ~download_fixture() override;

    std::filesystem::path package() const { return directory.path() / "quon.tgz"; }

    temp_dir directory;
    console_capture console;

private:
    std::filesystem::path previousDirectory;
};

// The request, byte for byte, as sent to host.
std::string requestFor(const std::string& host);

// The lines up to the sending of the request.
std::string openingLines(const std::string& host);

// What every failure ends with: the line end that closes an open line, then the prompt.
extern const char* const pauseLines;

// A response header block announcing length, ended by its blank line.
std::string responseHeader(size_t length);

// The progress line for each percentage in turn.
std::string progress(std::initializer_list<unsigned> percentages);

// Checks that text is before + "<code>:<the system's text for code>" + after, and gives the
// code (0 after a failed check). For socket errors whose code depends on the system, or on
// what the last failed call left behind.
unsigned expectErrorLine(const std::string& text, const std::string& before,
                         const std::string& after);

} // namespace quon::test
