// iostream: input and output over one buffer and one shared ios. It never owns its buffer.
#pragma once

#include "stream/istream.h"
#include "stream/ostream.h"

namespace quon {

class iostream : public istream, public ostream {
public:
    explicit iostream(streambuf* sb) : istream(sb), ostream(sb) {}
    ~iostream() override = default;
};

} // namespace quon
