// string: the byte string used for all text (UTF-8) and as a byte buffer.
//
// The object is two pointers into one owned heap block, both null while the string has no block
// (the unallocated state of a default-constructed string). Once allocated, a 0 byte follows the
// text; the text itself may hold 0 bytes, and its length is end - start, never found by scanning.
// The capacity is the block's usable size less the terminator's byte, read from the allocator each
// time it is needed. Growth asks for exactly the new length, rounded up to a multiple of 8.
//
// Operations take their bytes in six source forms: a range (first, last), a string, a part of a
// string (pos, n; n = npos takes the rest), a block (data, n), a C text, and a fill (n, c).
// Operations that change the string return it, so calls chain. Running out of memory is fatal
// (fatalMessage, then abort).
//
// Callers keep within the text: positions at most the length, pointers inside the text (end counts
// for a range end or an insertion point), and the source of append, insert, replace and replaceAll
// is not a piece of the string being changed, which may move before its source is read. assign
// has no such limit: it never needs a larger block for a piece of its own text.
#pragma once

#include <stddef.h>

namespace quon {

class string {
public:
    // All ones: "to the end" as a count, "from the end" as a backward start, "not found" as a
    // search result.
    static const size_t npos = static_cast<size_t>(-1);

    string();
    string(const char* first, const char* last);
    string(const string& other);
    string(const string& other, size_t pos, size_t n);
    string(const char* data, size_t n);
    string(const char* text);
    string(size_t n, char c);
    ~string();

    // Does nothing when other is this string.
    string& operator=(const string& other);

    string& assign(const char* first, const char* last);
    string& assign(const string& other);
    string& assign(const string& other, size_t pos, size_t n);
    string& assign(const char* data, size_t n);
    string& assign(const char* text);
    string& assign(size_t n, char c);

    string& append(const char* first, const char* last);
    string& append(const string& other);
    string& append(const string& other, size_t pos, size_t n);
    string& append(const char* data, size_t n);
    string& append(const char* text);
    string& append(size_t n, char c);

    // Always reserves, so an unallocated string gets its first (16-byte) block.
    void push_back(char c);

    // Before the byte at pos; pos = length inserts at the end.
    string& insert(size_t pos, const string& other);
    string& insert(size_t pos, const string& other, size_t otherPos, size_t n);
    string& insert(size_t pos, const char* data, size_t n);
    string& insert(size_t pos, const char* text);
    string& insert(size_t pos, size_t n, char c);
    // Before the byte at p, a pointer into the text.
    string& insert(char* p, const char* first, const char* last);
    string& insert(char* p, size_t n, char c);

    string& erase(size_t pos, size_t n);
    string& erase(char* first, char* last);
    string& erase(char* p);

    // The bytes from pos to pos + min(n, length - pos).
    string& replace(size_t pos, size_t n, const string& other);
    string& replace(size_t pos, size_t n, const string& other, size_t otherPos, size_t otherN);
    string& replace(size_t pos, size_t n, const char* data, size_t dataN);
    string& replace(size_t pos, size_t n, const char* text);
    string& replace(size_t pos, size_t n, size_t fillN, char c);
    // The bytes of the pointer range [first, last).
    string& replace(char* first, char* last, const char* sourceFirst, const char* sourceLast);
    string& replace(char* first, char* last, const string& other);
    string& replace(char* first, char* last, const char* data, size_t dataN);
    string& replace(char* first, char* last, const char* text);
    string& replace(char* first, char* last, size_t fillN, char c);

    // Every occurrence of pattern, left to right, without rescanning inserted text. An empty
    // pattern changes nothing.
    string& replaceAll(const string& pattern, const string& replacement);

    // Cuts the text to n bytes, or extends it with copies of c.
    string& resize(size_t n, char c);

    // Empties an allocated string and keeps its block; nothing for an unallocated one.
    void clear();

    // Copies min(n, length - pos) bytes from pos into dst, without a terminator; returns the count.
    size_t copy(char* dst, size_t n, size_t pos) const;

    void swap(string& other);

    // -1, 0 or 1; bytes compare as signed 8-bit values, and a proper prefix orders first.
    int compare(const string& other) const;
    int compare(const char* text) const;
    int compare(size_t pos, size_t n, const string& other) const;
    int compare(size_t pos, size_t n, const string& other, size_t otherPos, size_t otherN) const;
    int compare(size_t pos, size_t n, const char* data, size_t dataN) const;
    int compare(size_t pos, size_t n, const char* text) const;

    // Makes the capacity at least n: the one place where a string moves to a larger block.
    void reserve(size_t n);

    size_t length() const { return static_cast<size_t>(end - start); }
    size_t capacity() const;
    bool empty() const { return end == start; }
    // start when allocated, else one shared static empty text.
    const char* c_str() const;
    // The first byte of the text (null while unallocated); the text runs for length() bytes.
    char* data() { return start; }
    const char* data() const { return start; }
    char& operator[](size_t i) { return start[i]; }
    char operator[](size_t i) const { return start[i]; }

    string substr(size_t pos, size_t n) const;

    size_t find(const char* pattern, size_t pos, size_t n) const;
    size_t find(const string& pattern, size_t pos) const;
    size_t find(const char* pattern, size_t pos) const;
    size_t find(char c, size_t pos) const;

    size_t rfind(const char* pattern, size_t pos, size_t n) const;
    size_t rfind(const string& pattern, size_t pos) const;
    size_t rfind(const char* pattern, size_t pos) const;
    size_t rfind(char c, size_t pos) const;

    size_t find_first_of(const char* set, size_t pos, size_t n) const;
    size_t find_first_of(const string& set, size_t pos) const;
    size_t find_first_of(const char* set, size_t pos) const;

    size_t find_last_of(const char* set, size_t pos, size_t n) const;
    size_t find_last_of(const string& set, size_t pos) const;
    size_t find_last_of(const char* set, size_t pos) const;

    size_t find_first_not_of(const char* set, size_t pos, size_t n) const;
    size_t find_first_not_of(const string& set, size_t pos) const;
    size_t find_first_not_of(const char* set, size_t pos) const;
    size_t find_first_not_of(char c, size_t pos) const;

    size_t find_last_not_of(const char* set, size_t pos, size_t n) const;
    size_t find_last_not_of(const string& set, size_t pos) const;
    size_t find_last_not_of(const char* set, size_t pos) const;
    size_t find_last_not_of(char c, size_t pos) const;

private:
    // Bytes to use: n bytes at data, or n copies of fill when data is null.
    struct piece {
        const char* data;
        size_t n;
        char fill;

        void writeTo(char* dst, size_t skip, size_t count) const;
    };

    static piece bytesOf(const char* data, size_t n) { return piece{data, n, 0}; }
    static piece bytesOf(const char* text);
    static piece bytesOf(const string& s) { return piece{s.start, s.length(), 0}; }
    static piece bytesOf(const string& s, size_t pos, size_t n);
    static piece fillOf(size_t n, char c) { return piece{nullptr, n, c}; }

    size_t indexOf(const char* p) const { return static_cast<size_t>(p - start); }
    size_t partLength(size_t pos, size_t n) const;

    void allocateBlock(size_t n);
    void construct(piece source);
    string& assignPiece(piece source);
    string& insertPiece(size_t index, piece source);
    string& replacePiece(size_t index, size_t count, piece source);
    string& eraseRange(size_t index, size_t count);
    int comparePart(size_t pos, size_t n, piece other) const;

    char* start;
    char* end;
};

} // namespace quon
