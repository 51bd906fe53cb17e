// The DOS runtime's heap allocator, run on the host over a local arena.
#include "dosrt/heap.h"
#include "platform/dosplatform.h"

#include <gtest/gtest.h>

namespace {

class Heap : public ::testing::Test {
protected:
    // 1 KiB of heap: a header word per block, sizes rounded up to words.
    void SetUp() override { initHeap(arena, arena + sizeof arena); }
    alignas(2) char arena[1024];
};

TEST_F(Heap, HandsOutDisjointBlocksInsideTheArena)
{
    char* a = static_cast<char*>(allocBytes(100));
    char* b = static_cast<char*>(allocBytes(101));
    ASSERT_TRUE(a && b);
    EXPECT_GE(a, arena);
    EXPECT_LE(b + 101, arena + sizeof arena);
    EXPECT_GE(b, a + 100);
}

TEST_F(Heap, FailsWhenFullAndReusesFreedMemory)
{
    EXPECT_EQ(allocBytes(1024), nullptr);  // the header takes room too
    void* all = allocBytes(1022);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(allocBytes(1), nullptr);
    freeBytes(all);
    EXPECT_EQ(allocBytes(1022), all);
}

TEST_F(Heap, MergesFreedNeighboursForALargerBlock)
{
    void* a = allocBytes(400);
    void* b = allocBytes(400);
    void* c = allocBytes(100);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(allocBytes(600), nullptr);
    freeBytes(a);
    freeBytes(b);
    EXPECT_EQ(allocBytes(800), a);
    freeBytes(nullptr);  // does nothing
    EXPECT_EQ(allocBytes(200), nullptr);
}

TEST(HeapRange, EmptyOrReversedRangeLeavesNoHeap)
{
    alignas(2) char arena[64];
    initHeap(arena, arena);
    EXPECT_EQ(allocBytes(1), nullptr);
    initHeap(arena + 64, arena);
    EXPECT_EQ(allocBytes(1), nullptr);
}

}  // namespace
