// tar_input: the opened package, from which untar reads the tar archive.
//
// With the gzip flag, open skips the gzip member header itself by plain reads on the file, then
// reads the rest through a raw-inflating izstream over the same file buffer, so the bytes after
// the header flow straight into the inflater. Without it, reads come from the file as it is.
// open reports nothing it does not print: a package that cannot be opened, or whose gzip header
// cannot be read, leaves the input without a stream, and every read then gives -1.
//
// Order of use: open once, right after construction; then read, errorPrefix and untar; then the
// destructor, which releases the reading stream before the file stream under it.
#pragma once

#include "base/string.h"
#include "stream/inflatebuf.h"

#include <stdint.h>

namespace quon {

class istream;
class ifstream;

class tar_input {
public:
    tar_input();
    ~tar_input();
    tar_input(const tar_input&) = delete;
    tar_input& operator=(const tar_input&) = delete;

    void open(const string& archivePath, bool gzip);

    // Up to count bytes; fewer only at the end of the data. -1 without a stream or buffer.
    int32_t read(char* buffer, int32_t count);

    // "Untar " + path + ": ", the start of every extraction message.
    string errorPrefix() const;

    // How the data read so far ended: complete for a plain file; for a compressed one, how its
    // compressed data ended (complete, corrupt, cut short, or not yet).
    inflate_ending ending() const;

    // Extracts the archive's regular files and directories under destination (with or without
    // a trailing backslash). True when the data ended cleanly at a header boundary; false after
    // one line saying what went wrong. Nothing is rolled back.
    bool untar(const string& destination);

private:
    bool skipGzipHeader();
    bool skipZeroTerminated();
    bool extractFile(const struct tar_header& header, const string& base, string& openedParent);
    bool extractDirectory(const struct tar_header& header, const string& base);
    bool refused(const string& name);

    string path;
    istream* stream;
    ifstream* fileStream;
};

} // namespace quon
