#include "platform/fatal.h"

#include <stdlib.h>

namespace quon {

const char* fatalMessage = nullptr;

void fatal(const char* text) {
    fatalMessage = text;
    abort();
}

} // namespace quon

// The run-time hook for a call of a pure virtual function (both compilers use the Itanium ABI).
extern "C" void __cxa_pure_virtual() {
    quon::fatal("pure virtual function called");
}
