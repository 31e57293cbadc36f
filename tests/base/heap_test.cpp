/*
 * Checks the heap functions and the watcher that can observe or refuse their requests. The plain
 * tests use the real heap alone. The HeapWatcher tests install a function that logs each request
 * in a shared vector and answers with the refuse flag, so both are reset before it is installed.
 */
#include "base/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quon {
namespace {

TEST(Heap, BlockSizeIsTheUsableSizeAndCoversTheRequest) {
    EXPECT_EQ(blockSize(nullptr), 0u);
    EXPECT_EQ(blockEnd(nullptr), nullptr);
    // The sizes lie around the 8 and 16 byte steps, where an allocator's rounding shows.
    for (size_t bytes : {1u, 8u, 15u, 16u, 100u, 4096u}) {
        SCOPED_TRACE(bytes);
        void* block = heapAllocate(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_GE(blockSize(block), bytes);
        EXPECT_EQ(blockEnd(block), static_cast<char*>(block) + blockSize(block));
        // All of the reported size is usable.
        std::memset(block, 0x5A, blockSize(block));
        heapFree(block);
    }
}

TEST(Heap, ReallocateKeepsTheBytes) {
    char* block = static_cast<char*>(heapAllocate(4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    block = static_cast<char*>(heapReallocate(block, 1000));
    ASSERT_NE(block, nullptr);
    EXPECT_GE(blockSize(block), 1000u);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    heapFree(block);
    // Freeing null is allowed and does nothing.
    heapFree(nullptr);
}

struct seen {
    heap_request kind;
    size_t bytes;
    const void* block;
};

std::vector<seen> watched;
bool refuse = false;

// Logs first and answers second, so a refused request is recorded as well. Returning false
// refuses.
bool watch(heap_request kind, size_t bytes, const void* block) {
    watched.push_back({kind, bytes, block});
    return !refuse;
}

// Sets the test watcher for one test and removes it at the end, however the test ends.
class HeapWatcher : public ::testing::Test {
protected:
    void SetUp() override {
        watched.clear();
        refuse = false;
        setHeapWatcher(watch);
    }
    void TearDown() override { setHeapWatcher(nullptr); }
};

TEST_F(HeapWatcher, SeesEveryRequestBeforeTheRuntime) {
    void* block = heapAllocate(24);
    ASSERT_NE(block, nullptr);
    void* moved = heapReallocate(block, 48);
    ASSERT_NE(moved, nullptr);
    // Read before the free, because the size of a released block can no longer be asked for.
    size_t usable = blockSize(moved);
    heapFree(moved);
    heapFree(nullptr); // nothing to report

    ASSERT_EQ(watched.size(), 3u);
    EXPECT_EQ(watched[0].kind, heap_request::allocate);
    EXPECT_EQ(watched[0].bytes, 24u);
    EXPECT_EQ(watched[1].kind, heap_request::reallocate);
    EXPECT_EQ(watched[1].bytes, 48u);
    EXPECT_EQ(watched[1].block, block);
    EXPECT_EQ(watched[2].kind, heap_request::release);
    // A release reports the usable size of the block, which may be more than the 48 bytes
    // requested.
    EXPECT_EQ(watched[2].bytes, usable);
    EXPECT_EQ(watched[2].block, moved);
}

TEST_F(HeapWatcher, RefusalActsOutAnExhaustedHeap) {
    char* block = static_cast<char*>(heapAllocate(8));
    ASSERT_NE(block, nullptr);
    // Five bytes, to include the terminator that EXPECT_STREQ needs later.
    std::memcpy(block, "keep", 5);
    refuse = true;
    EXPECT_EQ(heapAllocate(8), nullptr);
    EXPECT_EQ(heapReallocate(block, 64), nullptr);
    // A refused reallocation leaves the block as it was.
    EXPECT_STREQ(block, "keep");
    heapFree(block);
}

} // namespace
} // namespace quon
