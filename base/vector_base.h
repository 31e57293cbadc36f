// vector_base: an untyped array of equal-sized elements in one owned heap block.
//
// Like string, the object is two pointers (both null until the first growth) and the capacity is
// the block's whole usable size as the allocator reports it, never stored. Growth goes through
// realloc, so elements are moved as bytes: they must survive a byte copy. Running out of memory
// is fatal. The block never shrinks. Callers keep positions within the array and never insert a
// range taken from the vector being changed.
#pragma once

#include <stddef.h>

namespace quon {

template <class T>
class vector;

class vector_base {
public:
    vector_base();
    vector_base(vector_base&& other);
    // Frees the block only; a typed vector destroys its elements first.
    ~vector_base();
    vector_base(const vector_base&) = delete;
    vector_base& operator=(const vector_base&) = delete;

    void swap(vector_base& other);

    // Makes the capacity at least bytes: realloc to bytes rounded up to a multiple of 8.
    void reserve_raw(size_t bytes);
    // Opens a gap of count elements before pos and returns it; its contents are undefined.
    void* insert_raw(void* pos, size_t count, size_t elementSize);
    // Moves the elements after the range down over it, without destroying them; returns first.
    void* erase_raw(void* first, void* last);

    size_t byteSize() const { return static_cast<size_t>(end - start); }
    size_t byteCapacity() const;

protected:
    // The growth of every vector, with the text its out-of-memory failure records.
    void growTo(size_t bytes, const char* outOfMemory);
    char* openGap(char* pos, size_t bytes, const char* outOfMemory);

    char* start;
    char* end;
};

} // namespace quon
