// streambuf: the buffer under a stream, with a get area and a put area.
//
// Bytes travel as int in 0..255; -1 means the end of the data or a failure. [gptr, egptr) can be
// read without a refill and [eback, gptr) stepped back over; [pptr, epptr) is free put space. A
// buffer reports failure only by its results (-1, or a count shorter than asked); streams turn
// them into state bits. Positions and offsets are 32-bit; dir is 0, 1 or 2 (SEEK_SET, SEEK_CUR,
// SEEK_END); which is an open-mode bit set that no buffer looks at.
#pragma once

#include <string.h>

namespace quon {

class streambuf {
public:
    streambuf();
    virtual ~streambuf();
    streambuf(const streambuf&) = delete;
    streambuf& operator=(const streambuf&) = delete;

    // The overridable operations; the base behaviour is given beside each.
    virtual streambuf* setbuf(char* s, int n);        // nothing; returns this buffer
    virtual int seekoff(int off, int dir, int which); // -1
    virtual int seekpos(int pos, int which);          // -1
    virtual int sync();                               // 0
    virtual int showmanyc();                          // 0
    virtual int xsgetn(char* s, int n);               // copies out, uflow when empty
    virtual int underflow();                          // -1
    virtual int uflow();                              // underflow, then consume one byte
    virtual int pbackfail(int c);                     // -1
    virtual int xsputn(const char* s, int n);         // copies in, overflow when full
    virtual int overflow(int c);                      // -1

    int in_avail();
    int sbumpc();
    int sgetc();
    int snextc();
    int sputbackc(char c);
    int sungetc();
    int sputc(char c);

protected:
    void setg(char* b, char* g, char* e);
    void setp(char* b, char* e);

    // Writes the pending put bytes out through write(bytes, count), which returns how many it
    // wrote; true when all of them went. A part that went is dropped from the put area, so that
    // no later flush writes it twice.
    template <class Write>
    bool writeOutPutArea(Write write) {
        int n = static_cast<int>(pptr - pbase);
        if (n == 0) {
            return true;
        }
        int written = write(pbase, n);
        if (written == n) {
            pptr = pbase;
            return true;
        }
        if (written > 0 && written < n) {
            memmove(pbase, pbase + written, static_cast<size_t>(n - written));
            pptr -= written;
        }
        return false;
    }

    // The overflow of a buffer whose put area stops one byte short of its array: c goes into
    // the next free byte (that spare byte when the area is full) and flush() writes everything
    // out; when it fails, c is dropped again and the result is -1.
    template <class Flush>
    int storeAndFlush(int c, Flush flush) {
        if (c == -1) {
            return -1;
        }
        *pptr++ = static_cast<char>(c);
        if (!flush()) {
            --pptr;
            return -1;
        }
        return c;
    }

    char* eback;
    char* gptr;
    char* egptr;
    char* pbase;
    char* pptr;
    char* epptr;
};

} // namespace quon
