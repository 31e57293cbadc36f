/*
 * Starts a program by translating the Windows arguments to POSIX ones and spawning it, without
 * waiting for it to end. Failing steps go through failure, which both records the errno value and
 * picks the result to return. Window, verb and show mode are ignored.
 */
#include "platform/shell.h"

#include "platform/posix/last_error.h"
#include "platform/posix/path.h"

#include <errno.h>
#include <limits.h>
#include <spawn.h>
#include <string.h>

extern char** environ;

namespace {

const int maxArguments = 64;

// Splits parameters at white space into argv[1..], in place in text.
int splitParameters(char* text, char** argv, int first) {
    int count = first;
    char* p = text;
    // One slot stays free for the null pointer that ends argv.
    while (*p != 0 && count < maxArguments - 1) {
        // Zeroing the white space ends the argument before it: with first 1, "a  b" gives argv[1]
        // a, argv[2] b and a count of 3.
        while (*p == ' ' || *p == '\t') {
            *p++ = 0;
        }
        if (*p == 0) {
            break;
        }
        argv[count++] = p;
        while (*p != 0 && *p != ' ' && *p != '\t') {
            ++p;
        }
    }
    argv[count] = nullptr;
    return count;
}

HINSTANCE failure(int code) {
    quon::posix::failWith(static_cast<DWORD>(code));
    // The Windows results for a missing file and for the rest.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code == ENOENT ? 2 : 31));
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int) {
    char program[PATH_MAX];
    char workingDirectory[PATH_MAX];
    char arguments[4096] = {0};
    if (!quon::posix::posixPath(file, program, sizeof program)) {
        return failure(errno);
    }
    if (parameters != nullptr &&
        WideCharToMultiByte(CP_UTF8, 0, parameters, -1, arguments, sizeof arguments, nullptr,
                            nullptr) == 0) {
        return failure(E2BIG);
    }
    char* argv[maxArguments];
    argv[0] = program;
    // Without parameters the buffer is all zeros, and argv holds just the program.
    splitParameters(arguments, argv, 1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (directory != nullptr) {
        if (!quon::posix::posixPath(directory, workingDirectory, sizeof workingDirectory)) {
            posix_spawn_file_actions_destroy(&actions);
            return failure(errno);
        }
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory);
    }
    pid_t child;
    // posix_spawn returns its error number instead of setting errno, and it does not search PATH
    // for program.
    int code = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (code != 0) {
        return failure(code);
    }
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}
