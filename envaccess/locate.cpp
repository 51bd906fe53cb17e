#include "envaccess/locate.h"

namespace {

// More PSPs than any chain of nested shells and programs holds.
const uint16_t kMaxParentSteps = 64;
const uint16_t kMaxEnvParagraphs = 4096;

// Upper memory linked into the arena while the object lives, the link put
// back as it was: FreeDOS loads its shell into upper memory and boots with
// the link off, so a walk from the first MCB would end below it.
class UpperMemoryLinked {
public:
    UpperMemoryLinked() : linkedHere_(umbLink() == 0)
    {
        if (linkedHere_)
            setUmbLink(true);
    }
    ~UpperMemoryLinked()
    {
        if (linkedHere_)
            setUmbLink(false);
    }

private:
    bool linkedHere_;
};

Segment ownerOf(Segment mcb) { return peekWord(mcb, kMcbOwner); }

// A PSP that names itself as parent. Segment 0, a free block's owner,
// reads as one but is none.
bool isShell(Segment psp) { return psp != kFreeOwner && peekWord(psp, kPspParent) == psp; }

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

// The owner of the arena block that the far pointer at psp:at points into;
// 0 for the kernel, ROM, or a damaged chain.
Segment ownerOfBlockAt(Segment psp, uint16_t at)
{
    uint32_t paragraph = (uint32_t)peekWord(psp, (uint16_t)(at + 2)) + (peekWord(psp, at) >> 4);
    for (Segment m = firstArenaSegment(); m; m = nextArenaBlock(m)) {
        if (!mcbSigned(m))
            return 0;
        if (paragraph > m && paragraph <= (uint32_t)m + peekWord(m, kMcbSize))
            return ownerOf(m);
    }
    return 0;
}

// The shell that started `shell`: DOS records the Ctrl-Break and critical
// error handlers in force at a start, and a shell installs its own, so
// they point into the block of the shell it was started from. The shell
// itself when they point into no other shell's block (the primary's lie in
// the kernel, in its own block, or in a resident program that hooked
// them); 0 when they point into two different shells.
Segment startingShell(Segment shell)
{
    Segment found = shell;
    for (uint16_t at = kPspBreakHandler; at <= kPspErrorHandler; at += 4) {
        Segment owner = ownerOfBlockAt(shell, at);
        if (owner == shell || owner == found || !isShell(owner))
            continue;
        if (found != shell)
            return 0;
        found = owner;
    }
    return found;
}

// From a shell up to the one that no other shell started, the primary; 0
// when that cannot be told (a loop, or handlers in two shells).
Segment primaryShellFrom(Segment shell)
{
    for (uint16_t step = 0; shell && step < kMaxParentSteps; ++step) {
        Segment up = startingShell(shell);
        if (up == shell)
            return shell;
        shell = up;
    }
    return 0;
}

// The first way to a shell: the owner of the first block in the arena owned
// by a self-parented PSP. The block need not be the one that holds the PSP
// (Enhanced DR-DOS puts a small block of the shell in front of it).
Segment shellByArena()
{
    Segment m = firstArenaSegment();
    while ((m = nextArenaBlock(m)) != 0)
        if (ownedByRootShell(m))
            return ownerOf(m);
    return 0;
}

// The second way: up the parent chain to the PSP that names itself. DOSBox
// keeps its primary shell in front of the first MCB, out of the arena's
// reach. Ends at 0, at a PSP seen before, or after kMaxParentSteps.
Segment shellByParents()
{
    Segment seen[kMaxParentSteps];
    Segment psp = currentPsp();
    for (uint16_t step = 0; step < kMaxParentSteps && psp; ++step) {
        Segment parent = peekWord(psp, kPspParent);
        if (parent == psp)
            return psp;
        for (uint16_t i = 0; i < step; ++i)
            if (seen[i] == psp)
                return 0;
        seen[step] = psp;
        psp = parent;
    }
    return 0;
}

// The environment of the primary shell above `shell`, or 0.
Segment primaryEnvFrom(Segment shell)
{
    Segment primary = shell ? primaryShellFrom(shell) : 0;
    return primary ? environmentOf(primary) : 0;
}

}  // namespace

bool mcbSigned(Segment mcb)
{
    uint8_t signature = peekByte(mcb, kMcbSignature);
    return signature == kMcbMore || signature == kMcbLast;
}

bool mcbValid(Segment mcb)
{
    if (!mcbSigned(mcb))
        return false;
    uint16_t paragraphs = peekWord(mcb, kMcbSize);
    return paragraphs != 0 && paragraphs < kMaxEnvParagraphs;
}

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

bool ownedByRootShell(Segment mcb) { return isShell(ownerOf(mcb)); }

Segment rootEnvSegment()
{
    UpperMemoryLinked upper;
    Segment env = primaryEnvFrom(shellByArena());
    return env ? env : primaryEnvFrom(shellByParents());
}

Segment parentEnvSegment()
{
    Segment parent = peekWord(currentPsp(), kPspParent);
    // Some DOS versions leave 0 here; segment 0 is the interrupt table.
    return parent ? environmentOf(parent) : 0;
}
