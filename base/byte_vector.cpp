/*
 * Implements the byte array on top of vector_base, which holds the start and end pointers and does
 * the growing, gap opening and erasing. Constructors go through construct, which takes the first
 * block from alloc_int; later additions go through insert_int, and assign and resize are built on
 * insert and erase. Growth can move the block, so pointers into it must be taken anew from what
 * these methods return.
 */
#include "base/byte_vector.h"

#include "base/heap.h"
#include "platform/fatal.h"

#include <string.h>

namespace quon {

namespace {
const char* const reserveFailure = "vector<unsigned char>::reserve_int out of memory";
}

void vector<unsigned char>::alloc_int(size_t n) {
    // A count of 0 leaves both pointers null, so an empty vector costs no heap block.
    if (n == 0) {
        start = end = nullptr;
        return;
    }
    // Rounds up to a multiple of 8: 13 becomes 20 and then 16, while 8 stays 8.
    start = static_cast<char*>(heapAllocate((n + 7) & ~static_cast<size_t>(7)));
    if (start == nullptr) {
        fatal("vector<unsigned char>::alloc_int out of memory");
    }
    end = start;
}

// Copies n bytes from source, or writes n copies of fill when source is null.
void vector<unsigned char>::construct(const byte* source, size_t n, byte fill) {
    alloc_int(n);
    // Keeps memcpy and memset from being called on the null start of an empty vector.
    if (n == 0) {
        return;
    }
    if (source != nullptr) {
        memcpy(start, source, n);
    } else {
        memset(start, fill, n);
    }
    end = start + n;
}

vector<unsigned char>::vector(size_t n) {
    construct(nullptr, n, 0);
}

vector<unsigned char>::vector(size_t n, const byte& v) {
    construct(nullptr, n, v);
}

vector<unsigned char>::vector(const byte* first, const byte* last) {
    construct(first, static_cast<size_t>(last - first), 0);
}

// The base is started empty and the bytes are copied into a block of their own.
vector<unsigned char>::vector(const vector& other) : vector_base() {
    construct(other.bytes(), other.size(), 0);
}

vector<unsigned char>::vector(const vector& other, size_t pos, size_t n) {
    // pos must not exceed other's size, or the subtraction wraps. With 10 bytes, pos 6 and n =
    // npos, rest is 4 and 4 bytes are copied.
    size_t rest = other.size() - pos;
    construct(other.bytes() + pos, n < rest ? n : rest, 0);
}

void vector<unsigned char>::reserve_int(size_t n) {
    growTo(n, reserveFailure);
}

void vector<unsigned char>::reserve_zeroed(size_t n) {
    size_t oldBlock = byteCapacity();
    reserve_int(n);
    size_t newBlock = byteCapacity();
    // Only the added part is cleared: growing from 16 to 40 bytes zeroes offsets 16 to 39. Unused
    // room in the old block keeps what it held.
    if (newBlock > oldBlock) {
        memset(start + oldBlock, 0, newBlock - oldBlock);
    }
}

vector<unsigned char>::byte* vector<unsigned char>::insert_int(byte* pos, size_t n) {
    return reinterpret_cast<byte*>(openGap(reinterpret_cast<char*>(pos), n, reserveFailure));
}

vector<unsigned char>::byte* vector<unsigned char>::insert(byte* pos, const byte* first,
                                                           const byte* last) {
    size_t n = static_cast<size_t>(last - first);
    // The source must lie outside this vector, since opening the gap may move or shift the bytes
    // before they are copied.
    byte* gap = insert_int(pos, n);
    if (n != 0) {
        memcpy(gap, first, n);
    }
    return gap;
}

vector<unsigned char>::byte* vector<unsigned char>::insert(byte* pos, size_t n, const byte& v) {
    byte value = v; // v may live in the block that the gap moves
    byte* gap = insert_int(pos, n);
    if (n != 0) {
        memset(gap, value, n);
    }
    return gap;
}

vector<unsigned char>::byte* vector<unsigned char>::assign(const byte* first, const byte* last) {
    // Dropping the contents first keeps the block for reuse; the new bytes then go in at the
    // front.
    end = start;
    return insert(bytes(), first, last);
}

vector<unsigned char>::byte* vector<unsigned char>::assign(size_t n, const byte& v) {
    byte value = v;
    end = start;
    return insert(bytes(), n, value);
}

void vector<unsigned char>::resize(size_t n, const byte& v) {
    // An equal size takes the other branch and inserts 0 bytes.
    if (n < size()) {
        erase(bytes() + n, last());
    } else {
        insert(last(), n - size(), v);
    }
}

vector<unsigned char>::byte* vector<unsigned char>::erase(byte* first, byte* last) {
    return static_cast<byte*>(erase_raw(first, last));
}

} // namespace quon
