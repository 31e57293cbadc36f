// The console streams. Every message of the program goes to con_out, one chain of insertions
// ended by endl; nothing writes to con_err.
//
// Both are built by static initialisation, con_out first, each on a consolebuf that lives for the
// whole run. At exit they are destroyed without a flush, so text not ended by endl or flush (or
// not yet 256 bytes long) never reaches the console.
#pragma once

#include "stream/ostream.h"

namespace quon {

extern ostream con_out;
extern ostream con_err;

} // namespace quon
