// ofstream and ifstream: streams that open a file by its UTF-8 path and own a buffer on the
// C-runtime descriptor.
//
// The constructor opens the file and the destructor finishes it: there is no open, reopen or
// is-open. A failed open leaves badbit set, no buffer (rdbuf() is null) and nothing to close.
// Open modes: app (1) appends instead of truncating, binary (4) opens without text-mode
// translation, every other bit is ignored. The path goes to the wide-character open on its UTF-16
// form, so names outside the ANSI code page work on Windows.
#pragma once

#include "stream/istream.h"
#include "stream/ostream.h"

namespace quon {

class ofilebuf;
class ifilebuf;

class ofstream : public ostream {
public:
    // Write-only, created when missing, truncated unless app; a new file is writable (0666).
    ofstream(const char* path, unsigned mode);
    // Flushes when still good, closes, then deletes the buffer: what a stream that went bad still
    // holds is discarded.
    ~ofstream() override;

private:
    void close();

    int fd;
    ofilebuf* buffer;
};

class ifstream : public istream {
public:
    // Read-only.
    ifstream(const char* path, unsigned mode);
    ~ifstream() override;

private:
    void close();

    int fd;
    ifilebuf* buffer;
};

} // namespace quon
