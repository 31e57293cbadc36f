/*
 * Both constructors start the base without a buffer, create the filter over the other stream's
 * buffer, then pass it to init.
 */
#include "stream/zstream.h"

namespace quon {

izstream::izstream(istream& source, bool raw)
    : istream(nullptr), buffer(new inflatebuf(source.rdbuf(), raw)) {
    init(buffer);
}

izstream::~izstream() {
    delete buffer;
}

ozstream::ozstream(ostream& target, bool gzip)
    : ostream(nullptr), buffer(new deflatebuf(target.rdbuf(), gzip)) {
    init(buffer);
}

ozstream::~ozstream() {
    delete buffer;
}

} // namespace quon
