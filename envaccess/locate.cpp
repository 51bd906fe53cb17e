#include "envaccess/locate.h"

namespace {

// More PSPs than any chain of nested shells and programs holds.
const uint16_t kMaxParentSteps = 64;

// The environment a PSP records, or the block after the PSP's own block
// when it records none; 0 unless that block belongs to the PSP.
Segment environmentOf(Segment psp)
{
    Segment env = peekWord(psp, kPspEnvironment);
    if (!env) {
        Segment next = nextArenaBlock((Segment)(psp - 1));
        env = next ? (Segment)(next + 1) : 0;
    }
    return env && ownedBy(env, psp) ? env : 0;
}

// The first way: the first block in the arena owned by a self-parented PSP.
// Its owner is the shell: the block need not be the one that holds the PSP
// (Enhanced DR-DOS puts a small block of the shell in front of it).
Segment rootByArena()
{
    Segment m = firstArenaSegment();
    for (;;) {
        m = nextArenaBlock(m);
        if (!m)
            return 0;
        if (ownedByRootShell(m))
            return environmentOf(peekWord(m, kMcbOwner));
    }
}

// The second way: up the parent chain to the PSP that names itself. DOSBox
// keeps its primary shell in front of the first MCB, out of the arena's
// reach. Ends at 0, at a PSP seen before, or after kMaxParentSteps.
Segment rootByParents()
{
    Segment seen[kMaxParentSteps];
    Segment psp = currentPsp();
    for (uint16_t step = 0; step < kMaxParentSteps && psp; ++step) {
        Segment parent = peekWord(psp, kPspParent);
        if (parent == psp)
            return environmentOf(psp);
        for (uint16_t i = 0; i < step; ++i)
            if (seen[i] == psp)
                return 0;
        seen[step] = psp;
        psp = parent;
    }
    return 0;
}

}  // namespace

Segment nextArenaBlock(Segment mcb)
{
    if (peekByte(mcb, kMcbSignature) != kMcbMore)
        return 0;
    uint32_t next = (uint32_t)mcb + peekWord(mcb, kMcbSize) + 1;
    // Past FFFFh the chain would wrap to low memory: a damaged arena.
    return next > 0xFFFF ? 0 : (Segment)next;
}

bool ownedBy(Segment block, Segment psp)
{
    return peekWord((Segment)(block - 1), kMcbOwner) == psp;
}

bool ownedByRootShell(Segment mcb)
{
    Segment owner = peekWord(mcb, kMcbOwner);
    if (owner == kFreeOwner)
        return false;
    return peekWord(owner, kPspParent) == owner;
}

Segment rootEnvSegment()
{
    Segment env = rootByArena();
    return env ? env : rootByParents();
}

Segment parentEnvSegment()
{
    Segment parent = peekWord(currentPsp(), kPspParent);
    // Some DOS versions leave 0 here; segment 0 is the interrupt table.
    return parent ? environmentOf(parent) : 0;
}
