// vector<string>: the list of strings, and split, which fills one.
//
// The element count doubles when the block is full (room for one element first), so a list built
// by appending moves its block a logarithmic number of times; a string moves as two pointers.
#pragma once

#include "base/string.h"
#include "base/vector_base.h"

namespace quon {

template <>
class vector<string> : private vector_base {
public:
    vector() = default;
    vector(vector&& other) = default;
    // Destroys every element, then frees the block.
    ~vector();

    // Appends a copy of s (the copy always has a block of its own).
    void push_back(const string& s);

    size_t size() const { return byteSize() / sizeof(string); }
    size_t capacity() const { return byteCapacity() / sizeof(string); }
    string& operator[](size_t i) { return elements()[i]; }
    const string& operator[](size_t i) const { return elements()[i]; }

private:
    string* elements() const { return reinterpret_cast<string*>(start); }
};

// The pieces of text between the separators: always one more than there are separators, empty
// pieces included (before a leading separator, between adjacent ones, after a trailing one).
vector<string> split(const string& text, char separator);

} // namespace quon
