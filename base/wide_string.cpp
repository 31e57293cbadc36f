/*
 * Converts UTF-8 to UTF-16 in two passes, one to measure and one to write into a block of exactly
 * that size, which the object owns until its destructor.
 */
#include "base/wide_string.h"

#include "base/heap.h"
#include "platform/fatal.h"

namespace quon {

namespace {

WCHAR* allocateUnits(int count) {
    void* block = heapAllocate(static_cast<size_t>(count) * sizeof(WCHAR));
    if (block == nullptr) {
        fatal("wide_string out of memory");
    }
    return static_cast<WCHAR*>(block);
}

} // namespace

wide_string::wide_string(const string& text) {
    // The source includes the terminator, so the counts do too.
    const char* source = text.c_str();
    int sourceLength = static_cast<int>(text.length()) + 1;
    // The source is at least one byte, its terminator, so 0 units can only mean failure.
    int units = MultiByteToWideChar(CP_UTF8, 0, source, sourceLength, nullptr, 0);
    if (units == 0) {
        data = allocateUnits(1);
        data[0] = 0;
        length = 0;
        return;
    }
    data = allocateUnits(units);
    MultiByteToWideChar(CP_UTF8, 0, source, sourceLength, data, units);
    data[units - 1] = 0;
    // For "ab", units is 3 and length 2.
    length = units - 1;
}

wide_string::~wide_string() {
    heapFree(data);
}

} // namespace quon
