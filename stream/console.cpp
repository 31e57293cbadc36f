#include "stream/console.h"

#include "stream/consolebuf.h"

namespace quon {

// Defined in this order so that con_out is built first; the buffers are never freed.
ostream con_out(new consolebuf(STD_OUTPUT_HANDLE));
ostream con_err(new consolebuf(STD_ERROR_HANDLE));

} // namespace quon
