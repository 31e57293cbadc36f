// chunk_source: an input buffer that serves a text through a small get area, refilled by
// underflow a chunk at a time, so reads cross refills the way they do over a file.
#pragma once

#include "stream/streambuf.h"

#include <string>
#include <vector>

namespace quon::test {

class chunk_source : public streambuf {
public:
    chunk_source(std::string text, size_t chunk);

    int underflow() override;
    // Records c and refuses, as the base does.
    int pbackfail(int c) override;

    // Every argument pbackfail was called with.
    std::vector<int> pbackfailed;

private:
    std::string text;
    size_t chunk;
    size_t served = 0;
    std::vector<char> area;
};

} // namespace quon::test
