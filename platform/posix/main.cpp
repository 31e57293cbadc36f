// The C entry of the POSIX build hands over to the program's WinMain, which ignores its
// arguments, as on Windows.

#include "platform/entry.h"

int main() {
    char empty[1] = {0};
    return WinMain(nullptr, nullptr, empty, SW_SHOWNORMAL);
}
