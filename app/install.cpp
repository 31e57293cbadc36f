/*
 * Carries a saved package through three gates: its digest is checked, its contents are unpacked,
 * the new program is started. Each gate opens only if the one before it passed, and a failure at
 * any of them ends in waitForKey so that the message stays readable. The helpers verified and
 * launch write their own messages and return a bool, leaving the pause to installPackage.
 */
#include "app/install.h"

#include "app/package_reference.h"
#include "app/settings.h"
#include "base/wide_string.h"
#include "host/error_text.h"
#include "host/exe_directory.h"
#include "host/wait_for_key.h"
#include "platform/shell.h"
#include "stream/console.h"
#include "untar/tar_input.h"

#include <stdint.h>

namespace quon {

namespace {

bool verified(const string& packagePath, const string& referencePath) {
    string expected;
    string actual;
    // Both digest texts are filled only once both digests were computed, so only the mismatch case
    // prints them.
    switch (verifyPackage(packagePath, referencePath, expected, actual)) {
    case verification::matches:
        return true;
    case verification::reference_missing:
        con_out << "package not verified: cannot read the package reference " << referencePath
                << endl;
        break;
    case verification::reference_malformed:
        con_out << "package not verified: the package reference " << referencePath
                << " is not a SHA-256 digest" << endl;
        break;
    case verification::package_unreadable:
        con_out << "package not verified: cannot read " << packagePath << endl;
        break;
    case verification::mismatch:
        con_out << "package failed verification: expected SHA-256 " << expected << ", got "
                << actual << endl;
        break;
    }
    return false;
}

// True when started; otherwise the line with the reason.
bool launch(const string& program, const string& directory) {
    HINSTANCE result;
    DWORD error;
    {
        wide_string file(program);
        // Braces are needed: with parentheses this line would declare a function instead of a
        // variable.
        wide_string parameters{string(productArguments)};
        wide_string workingDirectory(directory);
        result = ShellExecuteW(nullptr, QUON_WIDE("open"), file.data, parameters.data,
                               workingDirectory.data, SW_SHOWNORMAL);
        // Read inside the block, before the wide strings are destroyed, because releasing them
        // could change the thread's last error.
        error = GetLastError();
    }
    if (reinterpret_cast<intptr_t>(result) <= 31) {
        con_out << "ShellExecute: " << systemErrorText(error) << endl;
        return false;
    }
    return true;
}

} // namespace

void installPackage(const string& packagePath, const string& referencePath,
                    const string& destination) {
    // The check must stay ahead of the unpacking, which writes into the program's own directory.
    if (!verified(packagePath, referencePath)) {
        waitForKey();
        return;
    }
    // What open cannot read shows as the extraction's own failure.
    tar_input input;
    input.open(packagePath, true);
    if (!input.untar(destination)) {
        waitForKey();
        return;
    }
    string program(destination);
    // Joined without a separator, so destination must already end in one: "C:\app\" gives
    // "C:\app\quon.exe", while "C:\app" would give "C:\appquon.exe".
    program.append(productFile);
    if (!launch(program, destination)) {
        waitForKey();
    }
}

void installPackage() {
    // One directory serves as the place of the reference and as the destination; the package name
    // stays relative and so follows the current directory.
    string directory = exeDirectory();
    string reference(directory);
    reference.append(packageReferenceFile);
    installPackage(string(packageFile), reference, directory);
}

} // namespace quon
