/*
 * Puts each test in a temporary current directory with sockets started, and builds the exact texts
 * that the tests compare with the console and the request. expectErrorLine handles the lines whose
 * error code is not known beforehand: it cuts off the known ends and checks what is left.
 */
#include "tests/app/download_fixture.h"

#include "host/error_text.h"
#include "platform/winsock.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace quon::test {

const char* const pauseLines = "\npress any key to exit\n";

download_fixture::download_fixture() : previousDirectory(fs::current_path()) {
    WSADATA data;
    WSAStartup(0x0102, &data);
    fs::current_path(directory.path());
}

download_fixture::~download_fixture() {
    // This body runs before the members are destroyed, so the process has left the temporary
    // directory by the time directory goes.
    fs::current_path(previousDirectory);
}

std::string requestFor(const std::string& host) {
    return "GET /mirendos/6.36.2/quon-6.36.2.tgz HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: Quon\r\n\r\n";
}

std::string openingLines(const std::string& host) {
    return "resolving " + host + "\nconnecting to " + host + "\nsending request\n";
}

std::string responseHeader(size_t length) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(length) + "\r\n\r\n";
}

std::string progress(std::initializer_list<unsigned> percentages) {
    std::string text;
    for (unsigned p : percentages) {
        text += "\rdownloading " + std::to_string(p) + "% complete";
    }
    return text;
}

unsigned expectErrorLine(const std::string& text, const std::string& before,
                         const std::string& after) {
    // The size test comes first: it keeps the subtraction below from wrapping and stops the two
    // ends from sharing bytes. With before "ab" and after "bc", the text "abc" is refused, as 3 is
    // less than 4.
    bool framed = text.size() >= before.size() + after.size() &&
                  text.compare(0, before.size(), before) == 0 &&
                  text.compare(text.size() - after.size(), after.size(), after) == 0;
    EXPECT_TRUE(framed) << "text: " << ::testing::PrintToString(text)
                        << "\nbefore: " << ::testing::PrintToString(before)
                        << "\nafter: " << ::testing::PrintToString(after);
    if (!framed) {
        return 0;
    }
    std::string middle = text.substr(before.size(), text.size() - before.size() - after.size());
    // The index of the first character that is no digit: 5 for "10054:...", 0 without a code, npos
    // when nothing follows the digits.
    size_t digits = middle.find_first_not_of("0123456789");
    EXPECT_TRUE(digits != 0 && digits != std::string::npos && middle[digits] == ':')
        << ::testing::PrintToString(middle);
    if (digits == 0 || digits == std::string::npos) {
        return 0;
    }
    unsigned code = static_cast<unsigned>(std::strtoul(middle.c_str(), nullptr, 10));
    string expected = systemErrorText(code);
    EXPECT_EQ(middle, std::string(expected.c_str(), expected.length()));
    return code;
}

} // namespace quon::test
