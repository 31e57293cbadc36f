// The foundation library's heap: every block of a string or vector comes from here.
//
// Capacities are never stored; they are read back from the allocator (blockSize), so whatever
// usable size the C runtime reports for a block counts as room. The requests go to malloc, realloc
// and free unchanged; a test may watch them, and refuse one to act out an exhausted heap.
#pragma once

#include <stddef.h>

namespace quon {

// The usable size of a block from heapAllocate or heapReallocate; 0 for null.
size_t blockSize(const void* block);

// The block's address plus its usable size; null for null.
char* blockEnd(void* block);

// malloc, realloc and free. A null result means the heap could not supply the bytes.
void* heapAllocate(size_t bytes);
void* heapReallocate(void* block, size_t bytes);
void heapFree(void* block);

enum class heap_request { allocate, reallocate, release };

// Sees every request before the C runtime does; for an allocation or reallocation, false makes
// the request fail as if the heap were exhausted. Null (the default) watches nothing.
using heapWatcher = bool (*)(heap_request kind, size_t bytes, const void* block);
void setHeapWatcher(heapWatcher watcher);

} // namespace quon
