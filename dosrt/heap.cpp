// allocBytes and freeBytes: first fit over a run of blocks that fills the
// heap. Each block begins with a header word, its size in bytes (header
// included, always even) with bit 0 set while it is in use. Free neighbours
// are merged when an allocation walks over them.
#include "dosrt/heap.h"

#include "platform/dosplatform.h"

namespace {

const uint16_t kInUse = 1;
const uint16_t kHeader = 2;
// A rest smaller than this stays with the block instead of being split off.
const uint16_t kMinBlock = 4;
const uintptr_t kMaxHeap = 0xFFFE;

uint16_t* heapStart;
uint16_t* heapEnd;

uint16_t blockSize(const uint16_t* b) { return (uint16_t)(*b & ~kInUse); }
bool inUse(const uint16_t* b) { return (*b & kInUse) != 0; }
// Sizes count bytes: the header `bytes` behind the one at b.
uint16_t* headerAfter(uint16_t* b, uint16_t bytes) { return (uint16_t*)((char*)b + bytes); }
uint16_t* nextBlock(uint16_t* b) { return headerAfter(b, blockSize(b)); }

}  // namespace

void initHeap(void* begin, void* end)
{
    uintptr_t start = ((uintptr_t)begin + 1) & ~(uintptr_t)1;
    uintptr_t stop = (uintptr_t)end & ~(uintptr_t)1;
    heapStart = heapEnd = (uint16_t*)start;
    if (stop >= start + kMinBlock && stop - start <= kMaxHeap) {
        heapEnd = (uint16_t*)stop;
        *heapStart = (uint16_t)(stop - start);
    }
}

void* allocBytes(size_t n)
{
    // Sizes live in 16 bits; the whole heap is smaller anyway.
    if (n > 0xFFF0)
        return 0;
    uint16_t need = (uint16_t)((n + kHeader + 1) & ~1u);
    for (uint16_t* b = heapStart; b < heapEnd; b = nextBlock(b)) {
        if (inUse(b))
            continue;
        // A free block's header is its size: bit 0 is clear.
        for (uint16_t* next = nextBlock(b); next < heapEnd && !inUse(next); next = nextBlock(b))
            *b = (uint16_t)(*b + *next);
        uint16_t size = *b;
        if (size < need)
            continue;
        if (size - need >= kMinBlock) {
            *headerAfter(b, need) = (uint16_t)(size - need);
            size = need;
        }
        *b = (uint16_t)(size | kInUse);
        return b + 1;
    }
    return 0;
}

void freeBytes(void* p)
{
    if (!p)
        return;
    uint16_t* b = static_cast<uint16_t*>(p) - 1;
    *b = blockSize(b);
}
