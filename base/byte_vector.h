// vector<unsigned char>: a byte array. Unlike the list of strings it grows exactly, to the bytes
// asked for rounded up to a multiple of 8, and every non-default constructor allocates its first
// block at once (none for a count of 0).
#pragma once

#include "base/string.h"
#include "base/vector_base.h"

namespace quon {

template <>
class vector<unsigned char> : private vector_base {
public:
    using byte = unsigned char;

    vector() = default;
    explicit vector(size_t n);
    vector(size_t n, const byte& v);
    vector(const byte* first, const byte* last);
    vector(const vector& other);
    // min(n, size of other - pos) bytes of other from pos; n = npos takes the rest.
    vector(const vector& other, size_t pos, size_t n);
    vector(vector&& other) = default;
    ~vector() = default;
    vector& operator=(const vector&) = delete;

    void swap(vector& other) { vector_base::swap(other); }

    // The first block, for the constructors.
    void alloc_int(size_t n);
    // Makes the capacity at least n bytes.
    void reserve_int(size_t n);
    // reserve_int, then zeroes the part of the block that the growth added.
    void reserve_zeroed(size_t n);
    // Opens a gap of n bytes before pos and returns it.
    byte* insert_int(byte* pos, size_t n);

    byte* insert(byte* pos, const byte* first, const byte* last);
    byte* insert(byte* pos, size_t n, const byte& v);
    byte* assign(const byte* first, const byte* last);
    byte* assign(size_t n, const byte& v);
    void resize(size_t n, const byte& v);
    byte* erase(byte* first, byte* last);

    size_t size() const { return byteSize(); }
    size_t capacity() const { return byteCapacity(); }
    byte* data() { return bytes(); }
    const byte* data() const { return bytes(); }
    byte& operator[](size_t i) { return bytes()[i]; }
    byte operator[](size_t i) const { return bytes()[i]; }

private:
    byte* bytes() const { return reinterpret_cast<byte*>(start); }
    byte* last() const { return reinterpret_cast<byte*>(end); }
    void construct(const byte* source, size_t n, byte fill);
};

} // namespace quon
