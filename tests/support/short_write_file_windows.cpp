/*
 * Gives the class a Windows form whose constructor always throws std::logic_error with the reason,
 * so no object comes to exist and the other members have nothing to act on.
 */
#include "tests/support/short_write_file.h"

#include <stdexcept>

namespace quon::test {

const char* short_write_file::unavailable() {
    return "no write can be cut short here: Windows has no per-process file size limit, and Wine's "
           "non-blocking pipes take a write whole or not at all";
}

short_write_file::short_write_file(const std::filesystem::path&) : descriptor(-1), limited(false) {
    throw std::logic_error(unavailable());
}

short_write_file::~short_write_file() = default;

HANDLE short_write_file::writeHandle() const {
    return INVALID_HANDLE_VALUE;
}

void short_write_file::limitSize(size_t) {}

void short_write_file::lift() {}

} // namespace quon::test
