// Watches the foundation library's heap requests, so tests see exactly what a string or vector asks
// for, whatever the C runtime then rounds, and can make the heap refuse a request.
#pragma once

#include "base/heap.h"

#include <cstddef>
#include <vector>

namespace quon::test {

struct heap_event {
    heap_request kind;
    size_t bytes; // requested; for a release, the block's usable size
};

// Records while alive; only one at a time.
class heap_log {
public:
    heap_log();
    ~heap_log();
    heap_log(const heap_log&) = delete;
    heap_log& operator=(const heap_log&) = delete;

    const std::vector<heap_event>& events() const;
    // The sizes of the allocations and reallocations, in order.
    std::vector<size_t> requests() const;
    size_t releases() const;
    void clear();

    // From now on every allocation and reallocation fails.
    void refuseAll();
};

} // namespace quon::test
