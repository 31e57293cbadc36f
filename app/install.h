// The install: verify the saved package, unpack it into the program's own directory and start
// the new product with "--do-update", without waiting for it.
#pragma once

#include "base/string.h"

namespace quon {

// Each failure writes its line(s) and waits for a key; nothing is rolled back. A package that
// does not match its reference is never opened.
void installPackage(const string& packagePath, const string& referencePath,
                    const string& destination);

// With the fixed values: quon.tgz in the current directory, the reference and the destination
// in the program's own directory.
void installPackage();

} // namespace quon
