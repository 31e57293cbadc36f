/*
 * Recording goes through one file-wide vector and one flag, since watch is a plain function with
 * no heap_log to reach. The constructor creates the vector before installing the watcher, and the
 * destructor removes the watcher before deleting it.
 */
#include "tests/support/heap_log.h"

namespace quon::test {

namespace {

std::vector<heap_event>* log = nullptr;
bool refusing = false;

bool watch(heap_request kind, size_t bytes, const void*) {
    if (log != nullptr) {
        log->push_back({kind, bytes});
    }
    // Releases get true even while refusing, so only allocations and reallocations are turned
    // down.
    return kind == heap_request::release || !refusing;
}

} // namespace

heap_log::heap_log() {
    log = new std::vector<heap_event>();
    refusing = false;
    setHeapWatcher(watch);
}

heap_log::~heap_log() {
    setHeapWatcher(nullptr);
    delete log;
    log = nullptr;
    refusing = false;
}

const std::vector<heap_event>& heap_log::events() const {
    return *log;
}

std::vector<size_t> heap_log::requests() const {
    std::vector<size_t> sizes;
    for (const heap_event& e : *log) {
        if (e.kind != heap_request::release) {
            sizes.push_back(e.bytes);
        }
    }
    return sizes;
}

size_t heap_log::releases() const {
    size_t n = 0;
    for (const heap_event& e : *log) {
        n += e.kind == heap_request::release;
    }
    return n;
}

void heap_log::clear() {
    log->clear();
}

void heap_log::refuseAll() {
    refusing = true;
}

} // namespace quon::test
