/*
 * Splits the update between two runs of the same program, because Windows does not let a running
 * executable be deleted. relaunchRole, in the process named quon.exe, copies that file under the
 * updater's name, starts the copy and returns without waiting. updaterRole, in the copy, removes
 * the old quon.exe and then begins the download.
 */
#include "app/roles.h"

#include "app/download.h"
#include "app/settings.h"
#include "base/wide_string.h"
#include "host/error_text.h"
#include "host/exe_directory.h"
#include "host/file_system.h"
#include "platform/shell.h"
#include "stream/console.h"

#include <stdint.h>
#include <string.h>

namespace quon {

namespace {

// The backslash belongs to the suffix, so "C:\app\myquon.exe" does not match.
const char roleSuffix[] = "\\quon.exe";
const size_t roleSuffixLength = sizeof roleSuffix - 1;

} // namespace

bool isRelaunchRole(const string& ownPath) {
    // The length test comes first so that the comparison cannot start before the text; an empty
    // path gives false.
    return ownPath.length() >= roleSuffixLength &&
           memcmp(ownPath.data() + ownPath.length() - roleSuffixLength, roleSuffix,
                  roleSuffixLength) == 0;
}

void relaunchRole(const string& ownPath) {
    string target = exeDirectory();
    target.append(updaterFile);
    BOOL copied;
    DWORD error;
    {
        wide_string from(ownPath);
        wide_string to(target);
        // FALSE lets the copy replace an updater.exe left from an earlier run.
        copied = CopyFileW(from.data, to.data, FALSE);
        error = GetLastError();
    }
    if (!copied) {
        // The launch goes on: it starts an earlier copy if there is one.
        con_out << "copy file: " << ownPath << "->" << target << ": " << systemErrorText(error)
                << endl;
    }
    string directory = exeDirectory();
    HINSTANCE result;
    {
        wide_string file(target);
        wide_string workingDirectory(directory);
        // No arguments are passed: the copy finds its role from its file name. The working
        // directory matters, since the package is later saved under a relative name.
        result = ShellExecuteW(nullptr, QUON_WIDE("open"), file.data, nullptr,
                               workingDirectory.data, SW_SHOWNORMAL);
        error = GetLastError();
    }
    if (reinterpret_cast<intptr_t>(result) <= 31) {
        con_out << "ShellExecute: " << systemErrorText(error) << endl;
    }
}

void updaterRole(const char* host, uint16_t port) {
    string oldProduct = exeDirectory();
    oldProduct.append(productFile);
    // The relaunching process may still hold the file for a moment.
    while (fileExists(oldProduct)) {
        if (fileExists(oldProduct)) {
            BOOL deleted;
            DWORD error;
            {
                wide_string path(oldProduct);
                deleted = DeleteFileW(path.data);
                // Taken before the path's destructor runs, which could change the last error.
                error = GetLastError();
            }
            if (!deleted) {
                con_out << "delete file " << oldProduct << ": " << systemErrorText(error) << endl;
            }
        }
        Sleep(10);
    }
    downloadPackage(host, port);
}

} // namespace quon
