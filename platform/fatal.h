// The process-wide record of a fatal failure.
//
// Running out of memory in the foundation library, and a call of a pure virtual function, store a
// fixed text here and abort. Nothing prints it; it is what a debugger or a crash dump finds.
#pragma once

namespace quon {

// Null until a fatal failure; then the fixed text naming its cause.
extern const char* fatalMessage;

// Stores text in fatalMessage and aborts the process.
[[noreturn]] void fatal(const char* text);

} // namespace quon
