// izstream and ozstream: streams that own an inflatebuf or a deflatebuf over another stream's
// buffer. The other stream is not owned and must outlive them; a stream without a buffer reads as
// empty or takes nothing.
#pragma once

#include "stream/deflatebuf.h"
#include "stream/inflatebuf.h"
#include "stream/istream.h"
#include "stream/ostream.h"

namespace quon {

class izstream : public istream {
public:
    izstream(istream& source, bool raw);
    ~izstream() override;

    // How the compressed data ended so far (inflatebuf::ending).
    inflate_ending ending() const { return buffer->ending(); }

private:
    inflatebuf* buffer;
};

class ozstream : public ostream {
public:
    ozstream(ostream& target, bool gzip);
    // Destroying the deflatebuf completes the compressed data.
    ~ozstream() override;

    bool finish() { return buffer->finish(); }

private:
    deflatebuf* buffer;
};

} // namespace quon
