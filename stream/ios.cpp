/*
 * Keeps the format settings, state bits, buffer pointer and user slots that the stream classes
 * share. State changes go through init or clear, the two places that tie badbit to a null buffer.
 * The setters return the previous value, so a caller can put it back later.
 */
#include "stream/ios.h"

#include "base/heap.h"
#include "platform/fatal.h"

#include <string.h>

namespace quon {

namespace {
int nextIndex = 0;
}

ios::ios()
    : flags_(dec), precision_(6), width_(0), fill_(' '), state_(0), rdbuf_(nullptr),
      words_(nullptr), wordCount_(0) {}

ios::~ios() {
    heapFree(words_);
}

void ios::init(streambuf* sb) {
    rdbuf_ = sb;
    state_ = sb != nullptr ? 0 : badbit;
}

void ios::clear(unsigned bits) {
    state_ = rdbuf_ != nullptr ? bits : bits | badbit;
}

void ios::setstate(unsigned bits) {
    // Going through clear adds to the bits already set and keeps badbit while there is no buffer.
    clear(state_ | bits);
}

streambuf* ios::rdbuf(streambuf* sb) {
    streambuf* previous = rdbuf_;
    init(sb);
    return previous;
}

unsigned ios::flags(unsigned f) {
    unsigned previous = flags_;
    flags_ = f;
    return previous;
}

unsigned ios::setf(unsigned f) {
    return flags(flags_ | f);
}

unsigned ios::setf(unsigned f, unsigned mask) {
    // Replaces only the bits under mask: with flags dec|left (18), setf(hex, basefield) gives 4 |
    // 16 = 20, which is hex|left.
    return flags((f & mask) | (flags_ & ~mask));
}

unsigned ios::width(unsigned w) {
    unsigned previous = width_;
    width_ = w;
    return previous;
}

int ios::precision(int p) {
    int previous = precision_;
    precision_ = p;
    return previous;
}

char ios::fill(char c) {
    char previous = fill_;
    fill_ = c;
    return previous;
}

int ios::xalloc() {
    return nextIndex++;
}

// Growing moves the array, so a reference from iword or pword is valid only until a higher index
// is asked for. With 2 slots, index 4 allocates 5, copies 2 and zeroes 3.
ios::word_slot& ios::slot(int i) {
    if (i >= wordCount_) {
        int count = i + 1;
        auto* grown = static_cast<word_slot*>(heapAllocate(sizeof(word_slot) * count));
        if (grown == nullptr) {
            fatal("ios::iword out of memory");
        }
        if (wordCount_ != 0) {
            memcpy(grown, words_, sizeof(word_slot) * wordCount_);
        }
        memset(grown + wordCount_, 0, sizeof(word_slot) * (count - wordCount_));
        heapFree(words_);
        words_ = grown;
        wordCount_ = count;
    }
    return words_[i];
}

int32_t& ios::iword(int i) {
    return slot(i).number;
}

void*& ios::pword(int i) {
    return slot(i).pointer;
}

} // namespace quon
