/*
 * Opens a file, wraps the descriptor in a buffer and attaches that to the stream. Each constructor
 * starts its base on a null buffer, so badbit stands until the open succeeds and init resets the
 * state to 0. Stream and buffer both hold the descriptor, and the destructors close it before they
 * delete the buffer.
 */
#include "stream/fstream.h"

#include "base/wide_string.h"
#include "platform/crt.h"
#include "stream/ifilebuf.h"
#include "stream/ofilebuf.h"

namespace quon {

namespace {

// The narrow open would read the UTF-8 bytes in the ANSI code page.
int openFile(const char* path, int flags, int permission) {
    wide_string widePath{string(path)};
    return _wopen(widePath.data, flags, permission);
}

} // namespace

ofstream::ofstream(const char* path, unsigned mode) : ostream(nullptr), buffer(nullptr) {
    int flags = _O_WRONLY | _O_CREAT;
    flags |= (mode & app) ? _O_APPEND : _O_TRUNC;
    if (mode & binary) {
        flags |= _O_BINARY;
    }
    fd = openFile(path, flags, 0666);
    if (fd == -1) {
        setstate(badbit);
        return;
    }
    buffer = new ofilebuf(fd);
    init(buffer);
}

void ofstream::close() {
    if (fd != -1) {
        // The pending bytes go out through the descriptor, so this has to come before _close.
        flush();
        _close(fd);
        buffer->descriptorClosed();
        // Makes a second close do nothing, so a descriptor number reused elsewhere is not closed.
        fd = -1;
    }
}

ofstream::~ofstream() {
    close();
    delete buffer;
}

ifstream::ifstream(const char* path, unsigned mode) : istream(nullptr), buffer(nullptr) {
    int flags = _O_RDONLY;
    if (mode & binary) {
        flags |= _O_BINARY;
    }
    fd = openFile(path, flags, 0);
    if (fd == -1) {
        setstate(badbit);
        return;
    }
    buffer = new ifilebuf(fd);
    init(buffer);
}

void ifstream::close() {
    if (fd != -1) {
        _close(fd);
        fd = -1;
    }
}

ifstream::~ifstream() {
    close();
    delete buffer;
}

} // namespace quon
