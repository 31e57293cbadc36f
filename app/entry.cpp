// The program's entry: the role comes from the name of its own file; no command-line option is
// read, and the exit code is 0 on every path.

#include "app/roles.h"
#include "app/settings.h"
#include "host/exe_directory.h"
#include "platform/entry.h"
#include "platform/winsock.h"

using namespace quon;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetConsoleOutputCP(CP_UTF8); // the console shows the program's UTF-8 text as such
    // Its result is not looked at: a failed start shows as a failed name lookup.
    WSADATA data;
    WSAStartup(0x0102, &data);
    string ownPath; // stays empty when unreadable, which is the updater role
    readOwnPath(ownPath);
    if (isRelaunchRole(ownPath)) {
        relaunchRole(ownPath);
    } else {
        updaterRole(updateHost, updatePort);
    }
    return 0;
}
