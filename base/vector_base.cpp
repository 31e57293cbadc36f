/*
 * Manages one heap block as raw bytes between start and end, and leaves constructing and
 * destroying elements to the typed vectors. Both reserve_raw and insert_raw grow through growTo,
 * which may move the block, so pointers into it must be taken again afterwards. Erasing only
 * lowers end.
 */
#include "base/vector_base.h"

#include "base/heap.h"
#include "platform/fatal.h"

#include <string.h>

namespace quon {

vector_base::vector_base() : start(nullptr), end(nullptr) {}

vector_base::vector_base(vector_base&& other) : start(other.start), end(other.end) {
    // Left null so that the source's destructor does not free the block now owned here.
    other.start = nullptr;
    other.end = nullptr;
}

vector_base::~vector_base() {
    heapFree(start);
}

void vector_base::swap(vector_base& other) {
    char* s = start;
    char* e = end;
    start = other.start;
    end = other.end;
    other.start = s;
    other.end = e;
}

size_t vector_base::byteCapacity() const {
    return blockSize(start);
}

void vector_base::growTo(size_t bytes, const char* outOfMemory) {
    if (bytes <= byteCapacity()) {
        return;
    }
    // Taken before the block can move, because end is rebuilt from it.
    size_t size = byteSize();
    void* block = heapReallocate(start, (bytes + 7) & ~static_cast<size_t>(7));
    if (block == nullptr) {
        fatal(outOfMemory);
    }
    start = static_cast<char*>(block);
    end = start + size;
}

char* vector_base::openGap(char* pos, size_t bytes, const char* outOfMemory) {
    // An offset survives the move that growTo may make; pos does not.
    size_t offset = static_cast<size_t>(pos - start);
    growTo(byteSize() + bytes, outOfMemory);
    char* gap = start + offset;
    if (bytes != 0) {
        // With 24 bytes in use, an 8-byte gap at offset 8 moves 16 bytes up to offset 16; the
        // ranges overlap, hence memmove.
        memmove(gap + bytes, gap, static_cast<size_t>(end - gap));
        end += bytes;
    }
    return gap;
}

void vector_base::reserve_raw(size_t bytes) {
    growTo(bytes, "vector_base::reserve_raw out of memory");
}

void* vector_base::insert_raw(void* pos, size_t count, size_t elementSize) {
    return openGap(static_cast<char*>(pos), count * elementSize,
                   "vector_base::reserve_raw out of memory");
}

void* vector_base::erase_raw(void* first, void* last) {
    char* f = static_cast<char*>(first);
    char* l = static_cast<char*>(last);
    if (f != l) {
        memmove(f, l, static_cast<size_t>(end - l));
        end -= l - f;
    }
    return first;
}

} // namespace quon
