// The download against a loopback server: the request bytes, the console bytes and quon.tgz.

#include "app/download.h"

#include "host/exe_directory.h"
#include "tests/app/download_fixture.h"
#include "tests/support/byte_pattern.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace quon::test {
namespace {

const std::string host = "127.0.0.1";

// The header block cut into pieces of n bytes, each its own send after a pause, but for its last
// piece, which goes with what follows it.
std::vector<server_step> trickled(const std::string& header, size_t n, const std::string& rest) {
    std::vector<server_step> steps;
    size_t at = 0;
    for (; at + n < header.size(); at += n) {
        steps.push_back(sendBytes(header.substr(at, n)));
        steps.push_back(pauseFor(5));
    }
    steps.push_back(sendBytes(header.substr(at) + rest));
    return steps;
}

using Download = download_fixture;

// Cases whose console output does not depend on how the sends are grouped into receives: the
// progress line appears once, when the header block's end arrives with the whole body.
TEST_F(Download, SavesTheBodyOfTheAnnouncedLength) {
    const std::string body = bytePattern(1000);
    const struct {
        const char* name;
        std::vector<server_step> script;
        std::string saved;
    } cases[] = {
        {"header and body in one receive", {sendBytes(responseHeader(1000) + body)}, body},
        {"header over many receives", trickled(responseHeader(1000), 7, body), body},
        {"blank line split between two receives",
         {sendBytes("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r"), pauseFor(50),
          sendBytes("\n" + body)},
         body},
        {"name in capitals",
         {sendBytes("HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 4\r\n\r\nabcd")},
         "abcd"},
        {"name in mixed case, no space",
         {sendBytes("HTTP/1.1 200 OK\r\ncOnTeNt-LeNgTh:4\r\n\r\nabcd")},
         "abcd"},
        {"x-content-length first: its value counts",
         {sendBytes("HTTP/1.1 200 OK\r\nX-Content-Length: 3\r\nContent-Length: 9\r\n\r\nabc")},
         "abc"},
        {"an error status: its body is saved",
         {sendBytes("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")},
         "not found"},
        // The server then keeps the connection open: the body ends at the length, not at a
        // failing receive.
        {"more than announced", {sendBytes(responseHeader(4) + "abcdEXTRA")}, "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(package());
        size_t shown = console.text().size();
        loopback_server server(c.script);
        EXPECT_TRUE(fetchPackage(host.c_str(), server.port()));
        EXPECT_EQ(console.text().substr(shown),
                  openingLines(host) + progress({100}) + "\nuncompressing\n");
        EXPECT_EQ(readFile(package()), c.saved);
        EXPECT_EQ(server.request(), requestFor(host));
        EXPECT_EQ(server.problem(), "");
    }
}

// Each receive of the body rewrites the progress line; the server waits for each line before it
// sends more, so every send is a receive of its own.
TEST_F(Download, ShowsTheProgressAfterEveryReceive) {
    const std::string body = bytePattern(400);
    std::vector<server_step> script{sendBytes(responseHeader(400) + body.substr(0, 100))};
    for (unsigned part = 1; part < 4; ++part) {
        std::string shown = progress({part * 25});
        script.push_back(call([this, shown](native_socket) { console.waitFor(shown); }));
        script.push_back(sendBytes(body.substr(part * 100, 100)));
    }
    loopback_server server(script);
    EXPECT_TRUE(fetchPackage("localhost", server.port()));
    EXPECT_EQ(console.text(),
              openingLines("localhost") + progress({25, 50, 75, 100}) + "\nuncompressing\n");
    EXPECT_EQ(readFile(package()), body);
    EXPECT_EQ(server.request(), requestFor("localhost"));
}

// The peer's close ends the download with the receive failure; the receive itself did not fail,
// so the error text is that of no error.
TEST_F(Download, AResponseCutShortIsAReceiveFailureAndSavesNothing) {
    const struct {
        const char* name;
        std::vector<server_step> script;
        std::string shown; // between the opening lines and the failure line
    } cases[] = {
        {"no response at all", {closeConnection()}, ""},
        {"content length 0",
         {sendBytes("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"), closeConnection()},
         ""},
        {"content length not a number",
         {sendBytes("HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\nbody"), closeConnection()},
         ""},
        {"a close in the middle of the body",
         {sendBytes(responseHeader(10) + "abcd"), closeConnection()},
         progress({40})},
        {"header block never ends", {sendBytes("HTTP/1.1 200 OK\r\n"), closeConnection()}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t shown = console.text().size();
        loopback_server server(c.script);
        EXPECT_FALSE(fetchPackage(host.c_str(), server.port()));
        EXPECT_EQ(expectErrorLine(console.text().substr(shown),
                                  openingLines(host) + c.shown + "\nrecv failed: ",
                                  std::string("\n") + pauseLines),
                  0u);
        EXPECT_FALSE(fs::exists(package()));
    }
}

// The server resets only once the program has shown the part of the body it got, so that the
// reset cannot overtake the data (Windows drops unread data when a reset arrives).
TEST_F(Download, AResetInTheMiddleOfTheBodyShowsTheSystemsError) {
    loopback_server server({sendBytes(responseHeader(10) + "abcd"),
                            call([this](native_socket) { console.waitFor(progress({40})); }),
                            resetConnection()});
    EXPECT_FALSE(fetchPackage(host.c_str(), server.port()));
    EXPECT_EQ(expectErrorLine(console.text(),
                              openingLines(host) + progress({40}) + "\nrecv failed: ",
                              std::string("\n") + pauseLines),
              connectionResetError());
    EXPECT_FALSE(fs::exists(package()));
}

TEST_F(Download, APeerCloseDoesNotShowTheErrorOfAnEarlierCall) {
    ASSERT_FALSE(fetchPackage(host.c_str(), unusedLoopbackPort()));
    size_t shown = console.text().size();
    loopback_server server({closeConnection()});
    EXPECT_FALSE(fetchPackage(host.c_str(), server.port()));
    EXPECT_EQ(expectErrorLine(console.text().substr(shown), openingLines(host) + "\nrecv failed: ",
                              std::string("\n") + pauseLines),
              0u);
}

TEST_F(Download, AHeaderBlockWithoutContentLengthIsShownInLowerCase) {
    loopback_server server(
        {sendBytes("HTTP/1.1 200 OK\r\nServer: Loopback\r\nContent-Type: TEXT/Plain\r\n\r\nbody")});
    EXPECT_FALSE(fetchPackage(host.c_str(), server.port()));
    EXPECT_EQ(console.text(),
              openingLines(host) +
                  "\n\nbad http response:\n\n"
                  "http/1.1 200 ok\r\nserver: loopback\r\ncontent-type: text/plain\n" +
                  pauseLines);
    EXPECT_FALSE(fs::exists(package()));
}

TEST_F(Download, APackageFileThatCannotBeCreated) {
    fs::create_directory(package());
    loopback_server server({sendBytes(responseHeader(4) + "abcd")});
    EXPECT_FALSE(fetchPackage(host.c_str(), server.port()));
    EXPECT_EQ(console.text(), openingLines(host) + progress({100}) +
                                  "\nuncompressing\ncould not open\n" + pauseLines);
    EXPECT_TRUE(fs::is_directory(package()));
}

TEST_F(Download, AHostThatDoesNotResolve) {
    // .invalid is reserved: no name under it ever resolves.
    EXPECT_FALSE(fetchPackage("no-such-host.invalid", 80));
    unsigned code = expectErrorLine(
        console.text(), "resolving no-such-host.invalid\ncould not resolve upgrade host ",
        std::string("\n") + pauseLines);
    // The Windows Sockets lookup errors: host not found, try again, no recovery, no data.
    EXPECT_GE(code, 11001u);
    EXPECT_LE(code, 11004u);
}

TEST_F(Download, ARefusedConnection) {
    EXPECT_FALSE(fetchPackage(host.c_str(), unusedLoopbackPort()));
    EXPECT_EQ(
        expectErrorLine(console.text(),
                        "resolving " + host + "\nconnecting to " + host + "\ncould not connect: ",
                        std::string("\n") + pauseLines),
        connectionRefusedError());
}

// The saved package goes on to the install, which looks for the reference beside the program
// (there is none beside the test program).
TEST_F(Download, DownloadPackageHandsTheSavedPackageToTheInstall) {
    loopback_server server({sendBytes(responseHeader(4) + "abcd")});
    downloadPackage(host.c_str(), server.port());
    string reference = exeDirectory();
    reference.append("quon-6.36.2.tgz.sha256");
    EXPECT_EQ(console.text(), openingLines(host) + progress({100}) + "\nuncompressing\n" +
                                  "package not verified: cannot read the package reference " +
                                  std::string(reference.c_str(), reference.length()) + "\n" +
                                  pauseLines);
    EXPECT_EQ(readFile(package()), "abcd");
}

TEST_F(Download, DownloadPackageStopsAtAFailedFetch) {
    downloadPackage(host.c_str(), unusedLoopbackPort());
    EXPECT_EQ(console.text().find("package"), std::string::npos);
    EXPECT_FALSE(fs::exists(package()));
}

} // namespace
} // namespace quon::test
