// Error codes as the text the console lines show: "<number>:<the system's text>", the number in
// unsigned decimal and the text untrimmed (a trailing line break stays in it).
#pragma once

#include "base/string.h"

#include <stdint.h>

namespace quon {

// A code the system has no text for gives the number and the colon alone.
string systemErrorText(uint32_t code);

// systemErrorText of the last Windows Sockets error.
string socketErrorText();

} // namespace quon
