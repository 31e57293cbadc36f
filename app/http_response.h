// http_response: the response to the package request as it arrives, receive by receive.
//
// Until the first "\r\n\r\n" every byte is kept; the bytes before it are the header block, which
// is lower-cased and must hold "content-length:" (anywhere, the first occurrence counts; the status
// line is not examined). From then on only body bytes are kept, until exactly the announced number
// is held; bytes beyond it are dropped. A content length of 0, or one that is not a number, leaves
// the length unknown, and the next receive looks for a header block again in what is held.
//
// The body grows in steps that at least double, never beyond the announced length, so that a
// body of n bytes costs O(n) copying.
#pragma once

#include "base/string.h"

#include <stddef.h>
#include <stdint.h>

namespace quon {

class http_response {
public:
    enum class state { incomplete, complete, bad_response };

    // Takes the bytes of one receive.
    state receive(const char* bytes, size_t count);

    // 0 while unknown.
    uint32_t contentLength() const { return length; }
    // The body bytes held (all bytes held while the header block is incomplete).
    const string& body() const { return received; }
    // The lower-cased header block, once found.
    const string& headerBlock() const { return header; }
    // Body bytes held as a whole percentage of the content length; 0 while it is unknown.
    uint32_t percentage() const;

private:
    state headerStep();
    void append(const char* bytes, size_t count);

    string received;
    string header;
    uint32_t length = 0;
};

// "content-length:" and the decimal number after it (white space allowed before it). False when
// the text is missing, or no number of 32 bits follows it.
bool findContentLength(const char* header, uint32_t& length);

} // namespace quon
