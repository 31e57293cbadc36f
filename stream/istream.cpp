/*
 * Attaches the buffer through init, so a null one leaves badbit set.
 */
#include "stream/istream.h"

namespace quon {

istream::istream(streambuf* sb) {
    init(sb);
}

istream::~istream() = default;

} // namespace quon
