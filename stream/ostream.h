// ostream: an output stream and its inserters. It never owns its buffer: destroying it neither
// flushes nor deletes the buffer.
//
// Every operation returns the stream, so insertions chain. Output acts only while good(); a buffer
// that takes no bytes, or a failing sync, sets badbit, and from then on everything is skipped
// until the state is cleared. Every text insertion goes through write_padded, which applies and
// then resets the pending width and adjustment.
#pragma once

#include "stream/ios.h"

#include <stddef.h>

namespace quon {

class string;

class ostream : public virtual ios {
public:
    explicit ostream(streambuf* sb);
    ~ostream() override;

    ostream& flush();
    ostream& put(char c);
    // Retries a short count with the rest; a count of 0 sets badbit and drops the rest.
    ostream& write(const char* s, size_t n);
    // Pads to the pending width with fill (after the text when left is set, else before it), then
    // resets width to 0 and the adjustment to right, also when the stream is not good.
    ostream& write_padded(const char* s, size_t n);
    ostream& seekp(int pos);
    ostream& seekp(int off, int dir);
    // -1 when fail(); the state is left unchanged.
    int tellp();

    ostream& operator<<(const char* text);
    ostream& operator<<(const string& text); // all bytes, 0 bytes included
    ostream& operator<<(char c);
    ostream& operator<<(unsigned int value);
    ostream& operator<<(int value);
    // Everything the source yields; ends only when the source is exhausted.
    ostream& operator<<(streambuf* source);
    ostream& operator<<(ostream& (*manipulator)(ostream&)) { return manipulator(*this); }
    ostream& operator<<(ios& (*manipulator)(ios&));

    // 64-bit integers, bools and doubles (formatted_insertion.cpp).
    ostream& operator<<(unsigned long long value);
    ostream& operator<<(long long value);
    ostream& operator<<(bool value);
    ostream& operator<<(double value);
    // long is 32 bits on Windows and 64 on Linux; either way it goes to its own width.
    ostream& operator<<(unsigned long value);
    ostream& operator<<(long value);

private:
    ostream& insertDigits(const char* format, unsigned value);
};

// Line feed, then flush; width and flags stay as they are.
ostream& endl(ostream& os);

} // namespace quon
