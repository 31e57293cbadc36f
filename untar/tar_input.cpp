/*
 * Presents a package as one byte source, whether plain or compressed. Reads go through the buffer
 * of whichever stream is current: the file itself at first, then the inflating stream once the
 * gzip header is passed. A set fileStream marks the compressed case.
 */
#include "untar/tar_input.h"

#include "host/format_string.h"
#include "stream/fstream.h"
#include "stream/streambuf.h"
#include "stream/zstream.h"

namespace quon {

tar_input::tar_input() : stream(nullptr), fileStream(nullptr) {}

tar_input::~tar_input() {
    delete stream;
    stream = nullptr;
    delete fileStream;
    fileStream = nullptr;
}

void tar_input::open(const string& archivePath, bool gzip) {
    path = archivePath;
    stream = nullptr;
    fileStream = nullptr;
    // Binary, read-only; 36 is binary plus a bit that opening ignores.
    auto* file = new ifstream(path.c_str(), 36);
    // Set before the header is skipped, because skipGzipHeader reads through stream.
    stream = file;
    if (!gzip) {
        return;
    }
    if (!skipGzipHeader()) {
        // fileStream is still null here, so clearing stream leaves the destructor nothing to
        // delete twice.
        delete file;
        stream = nullptr;
        return;
    }
    fileStream = file;
    stream = new izstream(*file, true);
}

int32_t tar_input::read(char* buffer, int32_t count) {
    if (stream == nullptr || stream->rdbuf() == nullptr) {
        return -1;
    }
    return stream->rdbuf()->xsgetn(buffer, count);
}

string tar_input::errorPrefix() const {
    return formatString("Untar %s: ", path.c_str());
}

inflate_ending tar_input::ending() const {
    if (fileStream == nullptr) {
        return inflate_ending::complete;
    }
    // While fileStream is set, stream is the izstream over it.
    return static_cast<izstream*>(stream)->ending();
}

} // namespace quon
