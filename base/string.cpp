/*
 * Implements a byte string held as a start and an end pointer into one zero-terminated heap block,
 * with both null while it has no block. The many overloads only translate their arguments: bytesOf
 * and fillOf describe a source as a piece, and positions or pointers become an index and a count.
 * The work is then done by a few cores: construct, assignPiece, insertPiece, eraseRange,
 * replacePiece and comparePart. Room comes from reserve, which may move the text and so
 * invalidates pointers into it. Positions are not checked and must not exceed the length.
 */
#include "base/string.h"

#include "base/heap.h"
#include "platform/fatal.h"

#include <string.h>

namespace quon {

namespace {

// What c_str gives for a string without a block, so that its callers get a terminated text instead
// of null.
const char emptyText[1] = {0};

size_t smaller(size_t a, size_t b) {
    return a < b ? a : b;
}

// A block of the smallest multiple of 8 above n bytes; null when the heap cannot supply it. Near
// the top of the address space there is no such multiple (n + 8 would wrap round to a small
// block), and no heap could supply it anyway.
char* blockAbove(size_t n) {
    if (n >= string::npos - 7) {
        return nullptr;
    }
    // Strictly above n, which leaves room for the terminator: 7 gives 8, but 8 gives 16.
    return static_cast<char*>(heapAllocate((n + 8) & ~static_cast<size_t>(7)));
}

bool contains(const char* set, size_t n, char c) {
    // The n test comes first because the set of a string without a block is a null pointer.
    return n != 0 && memchr(set, c, n) != nullptr;
}

} // namespace

void string::piece::writeTo(char* dst, size_t skip, size_t count) const {
    // A string without a block also yields a piece with null data; its count of 0 ends here,
    // before null is taken to mean a fill.
    if (count == 0) {
        return;
    }
    if (data != nullptr) {
        // memmove, because the source may overlap the destination, as when a string is assigned a
        // part of itself.
        memmove(dst, data + skip, count);
    } else {
        memset(dst, fill, count);
    }
}

string::piece string::bytesOf(const char* text) {
    return piece{text, strlen(text), 0};
}

string::piece string::bytesOf(const string& s, size_t pos, size_t n) {
    // Refers to the other string's text without copying, so the piece is valid only while that
    // string keeps its block and contents.
    return piece{s.start + pos, s.partLength(pos, n), 0};
}

size_t string::partLength(size_t pos, size_t n) const {
    // Cuts n to what follows pos: with length 10 and pos 7, npos becomes 3. A pos beyond the
    // length would wrap and cut nothing.
    return smaller(n, length() - pos);
}

// The first block of a constructed string: the smallest multiple of 8 above n, with no minimum.
void string::allocateBlock(size_t n) {
    start = blockAbove(n);
    if (start == nullptr) {
        fatal("string::allocateBlock out of memory");
    }
    end = start;
}

void string::construct(piece source) {
    // Even a count of 0 gets an 8-byte block, so copying a string without a block gives an empty
    // string that has one.
    allocateBlock(source.n);
    source.writeTo(start, 0, source.n);
    end = start + source.n;
    *end = 0;
}

// Needs no heap; the first block comes when bytes are added or room is reserved.
string::string() : start(nullptr), end(nullptr) {}

string::string(const char* first, const char* last) {
    construct(bytesOf(first, static_cast<size_t>(last - first)));
}

string::string(const string& other) {
    construct(bytesOf(other));
}

string::string(const string& other, size_t pos, size_t n) {
    construct(bytesOf(other, pos, n));
}

string::string(const char* data, size_t n) {
    construct(bytesOf(data, n));
}

string::string(const char* text) {
    construct(bytesOf(text));
}

string::string(size_t n, char c) {
    construct(fillOf(n, c));
}

string::~string() {
    // A null start is fine here, since free ignores null.
    heapFree(start);
}

size_t string::capacity() const {
    // One byte is set aside for the terminator.
    return start != nullptr ? blockSize(start) - 1 : 0;
}

const char* string::c_str() const {
    return start != nullptr ? start : emptyText;
}

// Grows to the smallest multiple of 8 above max(n, 15): exact growth, no factor. A fresh block
// from malloc rather than realloc, so the old one stays readable until the copy is done.
void string::reserve(size_t n) {
    // Makes reserve(0) a no-op on a string without a block, which then stays without one.
    if (n <= capacity()) {
        return;
    }
    // Requests below 15 are raised to it, giving a 16-byte block; 20 gives 24 bytes.
    char* block = blockAbove(n > 15 ? n : 15);
    if (block == nullptr) {
        fatal("string::reserve out of memory");
    }
    size_t oldLength = length();
    if (start != nullptr) {
        // One byte more than the length, so the terminator comes along.
        memcpy(block, start, oldLength + 1);
        heapFree(start);
    } else {
        *block = 0;
    }
    start = block;
    end = block + oldLength;
}

string& string::operator=(const string& other) {
    return this == &other ? *this : assign(other);
}

// No larger block is ever needed for a piece of the string's own text, so the source stays valid.
string& string::assignPiece(piece source) {
    reserve(source.n);
    // A piece of the string's own text is no longer than the text, so the reserve above left the
    // block where it was.
    source.writeTo(start, 0, source.n);
    end = start + source.n;
    // Assigning nothing to a string without a block leaves it without one, and there is no place
    // for a terminator.
    if (start != nullptr) {
        *end = 0;
    }
    return *this;
}

string& string::assign(const char* first, const char* last) {
    return assignPiece(bytesOf(first, static_cast<size_t>(last - first)));
}
string& string::assign(const string& other) {
    return assignPiece(bytesOf(other));
}
string& string::assign(const string& other, size_t pos, size_t n) {
    return assignPiece(bytesOf(other, pos, n));
}
string& string::assign(const char* data, size_t n) {
    return assignPiece(bytesOf(data, n));
}
string& string::assign(const char* text) {
    return assignPiece(bytesOf(text));
}
string& string::assign(size_t n, char c) {
    // Empties the string but keeps its block, so append can reuse the room.
    clear();
    return append(n, c);
}

// The one core of every growing operation: opens a gap at index and fills it from source.
string& string::insertPiece(size_t index, piece source) {
    if (source.n == 0) {
        return *this; // never gives an unallocated string a block
    }
    size_t oldLength = length();
    // A sum that wraps names a length no block can hold.
    reserve(source.n <= npos - oldLength ? oldLength + source.n : npos);
    // Moves the tail up: putting 2 bytes at index 1 of "abcd" shifts "bcd" from offset 1 to offset
    // 3. The source must not lie in this string's own text, because the reserve may have freed it
    // and this move may shift it.
    memmove(start + index + source.n, start + index, oldLength - index);
    source.writeTo(start + index, 0, source.n);
    end = start + oldLength + source.n;
    *end = 0;
    return *this;
}

string& string::append(const char* first, const char* last) {
    // Inserting at the length leaves no tail to move.
    return insertPiece(length(), bytesOf(first, static_cast<size_t>(last - first)));
}
string& string::append(const string& other) {
    return insertPiece(length(), bytesOf(other));
}
string& string::append(const string& other, size_t pos, size_t n) {
    return insertPiece(length(), bytesOf(other, pos, n));
}
string& string::append(const char* data, size_t n) {
    return insertPiece(length(), bytesOf(data, n));
}
string& string::append(const char* text) {
    return insertPiece(length(), bytesOf(text));
}
string& string::append(size_t n, char c) {
    return insertPiece(length(), fillOf(n, c));
}

void string::push_back(char c) {
    // Growth is exact, so a long run of single bytes can move the text as often as every eighth
    // byte. Reserve first when the final length is known.
    reserve(length() + 1);
    *end++ = c;
    *end = 0;
}

string& string::insert(size_t pos, const string& other) {
    return insertPiece(pos, bytesOf(other));
}
string& string::insert(size_t pos, const string& other, size_t otherPos, size_t n) {
    return insertPiece(pos, bytesOf(other, otherPos, n));
}
string& string::insert(size_t pos, const char* data, size_t n) {
    return insertPiece(pos, bytesOf(data, n));
}
string& string::insert(size_t pos, const char* text) {
    return insertPiece(pos, bytesOf(text));
}
string& string::insert(size_t pos, size_t n, char c) {
    return insertPiece(pos, fillOf(n, c));
}
string& string::insert(char* p, const char* first, const char* last) {
    // The pointer is turned into an index before the core runs, as growth would leave it pointing
    // into a freed block.
    return insertPiece(indexOf(p), bytesOf(first, static_cast<size_t>(last - first)));
}
string& string::insert(char* p, size_t n, char c) {
    return insertPiece(indexOf(p), fillOf(n, c));
}

string& string::eraseRange(size_t index, size_t count) {
    // Also keeps memmove away from the null start of a string without a block.
    if (count == 0) {
        return *this;
    }
    // The terminator moves down with the tail.
    memmove(start + index, start + index + count, length() - index - count + 1);
    // The block is kept, so erasing does not lower the capacity. Taking 3 bytes at index 2 out of
    // 10 moves 6 down: 5 of tail and the terminator.
    end -= count;
    return *this;
}

string& string::erase(size_t pos, size_t n) {
    // n may be npos, which erases everything from pos on.
    return eraseRange(pos, partLength(pos, n));
}
string& string::erase(char* first, char* last) {
    return eraseRange(indexOf(first), static_cast<size_t>(last - first));
}
string& string::erase(char* p) {
    // p must point at a character, not at the end, because one byte is removed without a test.
    return eraseRange(indexOf(p), 1);
}

// Overwrites what fits in place; then either erases the surplus of the range or inserts the rest
// of the source.
string& string::replacePiece(size_t index, size_t count, piece source) {
    // Replacing 5 bytes by 3 writes 3 and erases the 2 left after them. With equal lengths nothing
    // is left to erase.
    if (count >= source.n) {
        source.writeTo(start + index, 0, source.n);
        return eraseRange(index + source.n, count - source.n);
    }
    // Replacing 2 bytes by 5 overwrites the 2 and inserts the other 3 behind them, so only the
    // surplus needs new room.
    source.writeTo(start + index, 0, count);
    // A fill has no data pointer to advance, so its rest is described again by count and
    // character.
    piece rest = source.data != nullptr ? bytesOf(source.data + count, source.n - count)
                                        : fillOf(source.n - count, source.fill);
    return insertPiece(index + count, rest);
}

string& string::replace(size_t pos, size_t n, const string& other) {
    return replacePiece(pos, partLength(pos, n), bytesOf(other));
}
string& string::replace(size_t pos, size_t n, const string& other, size_t otherPos,
                        size_t otherN) {
    return replacePiece(pos, partLength(pos, n), bytesOf(other, otherPos, otherN));
}
string& string::replace(size_t pos, size_t n, const char* data, size_t dataN) {
    return replacePiece(pos, partLength(pos, n), bytesOf(data, dataN));
}
string& string::replace(size_t pos, size_t n, const char* text) {
    return replacePiece(pos, partLength(pos, n), bytesOf(text));
}
string& string::replace(size_t pos, size_t n, size_t fillN, char c) {
    return replacePiece(pos, partLength(pos, n), fillOf(fillN, c));
}
string& string::replace(char* first, char* last, const char* sourceFirst, const char* sourceLast) {
    return replacePiece(indexOf(first), static_cast<size_t>(last - first),
                        bytesOf(sourceFirst, static_cast<size_t>(sourceLast - sourceFirst)));
}
string& string::replace(char* first, char* last, const string& other) {
    return replacePiece(indexOf(first), static_cast<size_t>(last - first), bytesOf(other));
}
string& string::replace(char* first, char* last, const char* data, size_t dataN) {
    return replacePiece(indexOf(first), static_cast<size_t>(last - first), bytesOf(data, dataN));
}
string& string::replace(char* first, char* last, const char* text) {
    return replacePiece(indexOf(first), static_cast<size_t>(last - first), bytesOf(text));
}
string& string::replace(char* first, char* last, size_t fillN, char c) {
    return replacePiece(indexOf(first), static_cast<size_t>(last - first), fillOf(fillN, c));
}

string& string::replaceAll(const string& pattern, const string& replacement) {
    ptrdiff_t patternLength = static_cast<ptrdiff_t>(pattern.length());
    // An empty pattern would match at every index, and the loop could then run without end.
    if (patternLength == 0) {
        return *this;
    }
    // Signed, so a pattern longer than the text ends the loop at once.
    for (ptrdiff_t i = 0; i <= static_cast<ptrdiff_t>(length()) - patternLength;) {
        if (memcmp(start + i, pattern.start, static_cast<size_t>(patternLength)) == 0) {
            replace(static_cast<size_t>(i), static_cast<size_t>(patternLength), replacement);
            // Goes past the inserted text, so it is not searched itself: "a" replaced by "aa"
            // turns "aba" into "aabaa" and stops.
            i += static_cast<ptrdiff_t>(replacement.length());
        } else {
            ++i;
        }
    }
    return *this;
}

string& string::resize(size_t n, char c) {
    size_t oldLength = length();
    if (n < oldLength) {
        return eraseRange(n, oldLength - n);
    }
    // An equal length appends 0 bytes, which changes nothing.
    return append(n - oldLength, c);
}

void string::clear() {
    if (start != nullptr) {
        end = start;
        *end = 0;
    }
}

size_t string::copy(char* dst, size_t n, size_t pos) const {
    // No terminator is written to dst; the caller has to use the returned count.
    size_t count = partLength(pos, n);
    if (count != 0) {
        memcpy(dst, start + pos, count);
    }
    return count;
}

void string::swap(string& other) {
    // Only the two pointers change hands, so no text is copied and pointers into either text stay
    // valid, though the text now belongs to the other string.
    char* s = start;
    char* e = end;
    start = other.start;
    end = other.end;
    other.start = s;
    other.end = e;
}

string string::substr(size_t pos, size_t n) const {
    return string(*this, pos, n);
}

int string::comparePart(size_t pos, size_t n, piece other) const {
    // Compares the common part first; if that is equal, the shorter side comes first, so "ab" is
    // less than "abc".
    size_t ownLength = partLength(pos, n);
    size_t common = smaller(ownLength, other.n);
    for (size_t i = 0; i < common; ++i) {
        // Bytes compare as signed values, so those from 0x80 up sort before ASCII: 0xC3 is -61 and
        // comes before 'a', which is 97. memcmp would order them the other way round.
        signed char a = static_cast<signed char>(start[pos + i]);
        signed char b = static_cast<signed char>(other.data[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return ownLength < other.n ? -1 : ownLength > other.n ? 1 : 0;
}

int string::compare(const string& other) const {
    return comparePart(0, npos, bytesOf(other));
}
int string::compare(const char* text) const {
    return comparePart(0, npos, bytesOf(text));
}
int string::compare(size_t pos, size_t n, const string& other) const {
    return comparePart(pos, n, bytesOf(other));
}
int string::compare(size_t pos, size_t n, const string& other, size_t otherPos,
                    size_t otherN) const {
    return comparePart(pos, n, bytesOf(other, otherPos, otherN));
}
int string::compare(size_t pos, size_t n, const char* data, size_t dataN) const {
    return comparePart(pos, n, bytesOf(data, dataN));
}
int string::compare(size_t pos, size_t n, const char* text) const {
    return comparePart(pos, n, bytesOf(text));
}

size_t string::find(const char* pattern, size_t pos, size_t n) const {
    size_t L = length();
    // Applies to an empty pattern as well, so searching an empty string gives npos for any
    // pattern.
    if (pos >= L) {
        return npos;
    }
    // The last index tried is the one where the pattern still fits: 6 for a length of 10 and a
    // pattern of 4.
    for (size_t i = pos; i + n <= L; ++i) {
        // An empty pattern matches at pos; testing n first also keeps a null pattern pointer from
        // memcmp.
        if (n == 0 || memcmp(start + i, pattern, n) == 0) {
            return i;
        }
    }
    return npos;
}
size_t string::find(const string& pattern, size_t pos) const {
    return find(pattern.start, pos, pattern.length());
}
size_t string::find(const char* pattern, size_t pos) const {
    return find(pattern, pos, strlen(pattern));
}
size_t string::find(char c, size_t pos) const {
    // The parameter's own address serves as a pattern of one byte, which is valid for the length
    // of the call.
    return find(&c, pos, 1);
}

size_t string::rfind(const char* pattern, size_t pos, size_t n) const {
    size_t L = length();
    // A pattern longer than the text is turned away here, as L - n below would wrap.
    if (L == 0 || n > L) {
        return npos;
    }
    if (n == 0) {
        return smaller(pos, L);
    }
    // Starts at the last index where the pattern fits, or at pos if that is lower: length 10 and
    // pattern 3 start at 7. Counting from one above lets the unsigned index reach 0 and stop there
    // without wrapping.
    for (size_t i = smaller(pos, L - n) + 1; i-- > 0;) {
        if (memcmp(start + i, pattern, n) == 0) {
            return i;
        }
    }
    return npos;
}
size_t string::rfind(const string& pattern, size_t pos) const {
    return rfind(pattern.start, pos, pattern.length());
}
size_t string::rfind(const char* pattern, size_t pos) const {
    return rfind(pattern, pos, strlen(pattern));
}
size_t string::rfind(char c, size_t pos) const {
    return rfind(&c, pos, 1);
}

size_t string::find_first_of(const char* set, size_t pos, size_t n) const {
    // A pos at or beyond the length skips the loop and gives npos.
    for (size_t i = pos; i < length(); ++i) {
        if (contains(set, n, start[i])) {
            return i;
        }
    }
    return npos;
}
size_t string::find_first_of(const string& set, size_t pos) const {
    return find_first_of(set.start, pos, set.length());
}
size_t string::find_first_of(const char* set, size_t pos) const {
    return find_first_of(set, pos, strlen(set));
}

size_t string::find_last_of(const char* set, size_t pos, size_t n) const {
    size_t L = length();
    // Without this test L - 1 would wrap and the loop would read from a string that has no
    // characters.
    if (L == 0) {
        return npos;
    }
    for (size_t i = smaller(pos, L - 1) + 1; i-- > 0;) {
        if (contains(set, n, start[i])) {
            return i;
        }
    }
    return npos;
}
size_t string::find_last_of(const string& set, size_t pos) const {
    return find_last_of(set.start, pos, set.length());
}
size_t string::find_last_of(const char* set, size_t pos) const {
    return find_last_of(set, pos, strlen(set));
}

size_t string::find_first_not_of(const char* set, size_t pos, size_t n) const {
    for (size_t i = pos; i < length(); ++i) {
        // With an empty set no character is contained, so the first one at pos is the answer.
        if (!contains(set, n, start[i])) {
            return i;
        }
    }
    return npos;
}
size_t string::find_first_not_of(const string& set, size_t pos) const {
    return find_first_not_of(set.start, pos, set.length());
}
size_t string::find_first_not_of(const char* set, size_t pos) const {
    return find_first_not_of(set, pos, strlen(set));
}
size_t string::find_first_not_of(char c, size_t pos) const {
    return find_first_not_of(&c, pos, 1);
}

size_t string::find_last_not_of(const char* set, size_t pos, size_t n) const {
    size_t L = length();
    if (L == 0) {
        return npos;
    }
    // Walks back from pos or the last character, whichever is lower: for "ab" followed by two
    // blanks, a set of one blank and pos npos, it starts at 3 and returns 1.
    for (size_t i = smaller(pos, L - 1) + 1; i-- > 0;) {
        if (!contains(set, n, start[i])) {
            return i;
        }
    }
    return npos;
}
size_t string::find_last_not_of(const string& set, size_t pos) const {
    return find_last_not_of(set.start, pos, set.length());
}
size_t string::find_last_not_of(const char* set, size_t pos) const {
    return find_last_not_of(set, pos, strlen(set));
}
size_t string::find_last_not_of(char c, size_t pos) const {
    return find_last_not_of(&c, pos, 1);
}

} // namespace quon
