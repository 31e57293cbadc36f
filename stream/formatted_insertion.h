// The base manipulators and the prefixed hexadecimal inserter. The 64-bit, bool and double
// inserters are members of ostream; all of them turn the value into text and insert it through
// write_padded.
#pragma once

#include "stream/ostream.h"

namespace quon {

// setf(hex, basefield); returns its argument.
ios& hex(ios& stream);
// setf(showbase); returns its argument.
ios& showbase(ios& stream);

// A 32-bit value inserted as "0x" and lowercase hexadecimal digits, whatever the stream's flags,
// which are left as they were. A pending width pads the prefix.
struct prefixed_hex {
    unsigned value;
};

ostream& operator<<(ostream& os, prefixed_hex number);

} // namespace quon
