// istream: an input stream. Input is read from the attached buffer directly (rdbuf(), then
// xsgetn or sbumpc); the stream itself adds nothing but the shared ios. It never owns its buffer.
#pragma once

#include "stream/ios.h"

namespace quon {

class istream : public virtual ios {
public:
    explicit istream(streambuf* sb);
    ~istream() override;
};

} // namespace quon
