// consolebuf: an output buffer on a Windows standard handle.
//
// Bytes collect in a 256-byte array: the first 255 bytes are the put area and the last is the
// spare byte that overflow stores before writing out, so a full buffer leaves in one WriteFile of
// 256 bytes. Otherwise bytes reach the handle only at a flush (sync), which for the program's
// messages means once per line. Bytes are written unchanged. No input; seeks give -1.
#pragma once

#include "platform/win32.h"
#include "stream/streambuf.h"

namespace quon {

class consolebuf : public streambuf {
public:
    // id is STD_OUTPUT_HANDLE or STD_ERROR_HANDLE; the handle is looked up once, here.
    explicit consolebuf(DWORD id);
    // Writes out what is still buffered.
    ~consolebuf() override;

    int sync() override;
    int overflow(int c) override;

private:
    // Fails on a short or failing WriteFile; the part that did reach the handle is dropped from
    // the array so that no later flush writes it twice.
    bool flushBuffer();

    char array[256];
    HANDLE handle;
};

} // namespace quon
