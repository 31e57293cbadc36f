// ios: what every stream shares: format settings, state bits and the attached buffer.
//
// Invariant: whenever the buffer is null, badbit is set; every operation that changes the state or
// the buffer keeps it. Output operations act only while good(); seeks are skipped while fail().
// ios does not own its buffer.
#pragma once

#include <stdint.h>

namespace quon {

class streambuf;

class ios {
public:
    // Format flags.
    static constexpr unsigned boolalpha = 1;
    static constexpr unsigned dec = 2;
    static constexpr unsigned hex = 4;
    static constexpr unsigned oct = 8; // wins over hex when both are set
    static constexpr unsigned basefield = 14;
    static constexpr unsigned left = 16;
    static constexpr unsigned right = 64;
    static constexpr unsigned adjustfield = 112;
    static constexpr unsigned showbase = 128;
    static constexpr unsigned scientific = 512;

    // State bits.
    static constexpr unsigned badbit = 1;
    static constexpr unsigned eofbit = 2;
    static constexpr unsigned failbit = 4;

    // Open modes of the file streams; out is also the seek argument of ostream.
    static constexpr unsigned app = 1;
    static constexpr unsigned binary = 4;
    static constexpr unsigned out = 16;

    ios();
    virtual ~ios();
    ios(const ios&) = delete;
    ios& operator=(const ios&) = delete;

    // Attaches sb and resets the state: 0, or badbit for a null buffer.
    void init(streambuf* sb);
    void clear(unsigned bits);
    void setstate(unsigned bits);
    streambuf* rdbuf() const { return rdbuf_; }
    // Swaps the buffer, drops every state bit (badbit for a null one); returns the previous buffer.
    streambuf* rdbuf(streambuf* sb);

    unsigned rdstate() const { return state_; }
    bool good() const { return state_ == 0; }
    bool fail() const { return (state_ & (badbit | failbit)) != 0; }

    unsigned flags() const { return flags_; }
    unsigned flags(unsigned f);
    unsigned setf(unsigned f);
    unsigned setf(unsigned f, unsigned mask);
    unsigned width() const { return width_; }
    unsigned width(unsigned w);
    int precision() const { return precision_; }
    int precision(int p);
    char fill() const { return fill_; }
    char fill(char c);

    // User slots: the next index of a process-wide counter, and slot i as a number or a pointer
    // (both name the same slot). The slots grow to i + 1 on demand; i must not be negative.
    static int xalloc();
    int32_t& iword(int i);
    void*& pword(int i);

private:
    union word_slot {
        int32_t number;
        void* pointer;
    };

    word_slot& slot(int i);

    unsigned flags_;
    int precision_;
    unsigned width_;
    char fill_;
    unsigned state_;
    streambuf* rdbuf_;
    word_slot* words_;
    int wordCount_;
};

} // namespace quon
