/*
 * Passes heap requests to the C runtime, letting one process-wide watcher see them first and
 * refuse an allocation or reallocation.
 */
#include "base/heap.h"

#include "platform/crt.h"

#include <stdlib.h>

namespace quon {

namespace {
heapWatcher watcher = nullptr;
}

size_t blockSize(const void* block) {
    // _msize does not accept null, hence the test.
    return block != nullptr ? _msize(const_cast<void*>(block)) : 0;
}

char* blockEnd(void* block) {
    return block != nullptr ? static_cast<char*>(block) + blockSize(block) : nullptr;
}

void* heapAllocate(size_t bytes) {
    if (watcher != nullptr && !watcher(heap_request::allocate, bytes, nullptr)) {
        return nullptr;
    }
    return malloc(bytes);
}

void* heapReallocate(void* block, size_t bytes) {
    // After a refusal the old block is still valid and still the caller's, as after a failed
    // realloc.
    if (watcher != nullptr && !watcher(heap_request::reallocate, bytes, block)) {
        return nullptr;
    }
    return realloc(block, bytes);
}

void heapFree(void* block) {
    if (watcher != nullptr && block != nullptr) {
        // Called before free, while the size can still be read; the watcher's answer is ignored
        // here.
        watcher(heap_request::release, blockSize(block), block);
    }
    free(block);
}

void setHeapWatcher(heapWatcher w) {
    watcher = w;
}

} // namespace quon
