// A file that takes only part of a write, as a file at its size limit does: once limited, the
// write that crosses the limit is cut short there and the writes after it fail, until the limit
// is lifted. Used to show that a buffer never writes again the bytes that already reached it.
//
// The limit is RLIMIT_FSIZE (with SIGXFSZ ignored while it is set), so this exists in the POSIX
// build only: Windows has no such limit, and Wine's non-blocking pipes take a write whole or not
// at all.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <filesystem>

namespace quon::test {

class short_write_file {
public:
    // Creates or truncates the file, open for writing.
    explicit short_write_file(const std::filesystem::path& path);
    ~short_write_file();
    short_write_file(const short_write_file&) = delete;
    short_write_file& operator=(const short_write_file&) = delete;

    // The file as a Windows handle and as a C-runtime descriptor, both owned here.
    HANDLE writeHandle() const;
    int writeDescriptor() const { return descriptor; }

    // From now on the file cannot grow beyond bytes.
    void limitSize(size_t bytes);
    void lift();

private:
    int descriptor;
    bool limited;
};

} // namespace quon::test
