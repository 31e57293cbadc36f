#include "host/exe_directory.h"

#include "base/heap.h"
#include "host/to_utf8.h"
#include "platform/fatal.h"
#include "platform/win32.h"

namespace quon {

namespace {

// Windows paths are at most 32767 units, so that much always fits.
const DWORD largestPath = 32768;

} // namespace

bool readOwnPath(string& path) {
    // A result that fills the buffer is a cut path: read it again with a larger one.
    for (DWORD capacity = 1024; capacity <= largestPath; capacity *= 2) {
        auto* buffer = static_cast<WCHAR*>(heapAllocate(capacity * sizeof(WCHAR)));
        if (buffer == nullptr) {
            fatal("readOwnPath out of memory");
        }
        DWORD n = GetModuleFileNameW(nullptr, buffer, capacity);
        bool complete = n != 0 && n < capacity;
        if (complete) {
            path = toUtf8(buffer);
        }
        heapFree(buffer);
        if (n == 0) {
            return false;
        }
        if (complete) {
            return true;
        }
    }
    return false;
}

string exeDirectory() {
    string result(".");
    string path;
    if (readOwnPath(path)) {
        result = path.substr(0, path.rfind("\\", string::npos));
    }
    if (!result.empty() && result[result.length() - 1] != '\\') {
        result.push_back('\\');
    }
    return result;
}

} // namespace quon
