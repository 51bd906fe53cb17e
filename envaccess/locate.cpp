#include "envaccess/locate.h"

namespace {

// More PSPs than any chain of nested shells and programs holds.
const uint16_t kMaxParentSteps = 64;
const uint16_t kMaxEnvParagraphs = 4096;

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

// The search for the primary shell reads the arena whole, upper memory
// included, and changes nothing of DOS: it never switches the UMB link, so
// no Ctrl-Break, error or early end can leave DOS other than it was. It
// asks DOS for the list of lists once, for the first MCB and the MCB that
// leads into upper memory (if DOS has one), and keeps both here.
Segment gFirstMcb;
Segment gUpperMcb;

// The MCB after mcb in the walk, or 0 at its end. The list of lists
// names the MCB that leads into upper memory. With the UMB link off,
// FreeDOS and DOSBox end conventional memory in a Z block that reaches
// exactly up to that MCB, and another DOS may mark that very MCB Z
// instead; the walk steps on in both cases, as it would with the link
// on.
Segment nextBlock(Segment mcb)
{
    if (peekByte(mcb, kMcbSignature) != kMcbLast)
        return nextArenaBlock(mcb);
    Segment end = (Segment)(mcb + peekWord(mcb, kMcbSize) + 1);
    return (mcb == gUpperMcb || end == gUpperMcb) && end > mcb && mcbSigned(end) ? end : 0;
}

// The owner of the arena block that holds `paragraph`; 0 for the
// kernel, ROM, or memory behind a damaged block.
Segment ownerOfBlockHolding(Segment paragraph)
{
    for (Segment m = gFirstMcb; m; m = nextBlock(m)) {
        if (!mcbSigned(m))
            return 0;
        if ((Segment)(paragraph - m - 1) < peekWord(m, kMcbSize))
            return ownerOf(m);
    }
    return 0;
}

// The shell at psp or up its parent chain, through programs that are
// no shell: the PSP that names itself. 0 when the chain loops, ends,
// or reaches a PSP that does not own the block it lies in: the
// kernel's own PSP (0060h on FreeDOS, the parent of a program that
// INSTALL= loads) lies in no block of the arena, and neither does 0008h,
// the owner of DOS's own blocks, which is no PSP.
Segment shellAbove(Segment psp)
{
    for (uint16_t step = 0; step < kMaxParentSteps; ++step) {
        if (!psp || ownerOfBlockHolding(psp) != psp)
            return 0;
        Segment parent = peekWord(psp, kPspParent);
        if (parent == psp)
            return psp;
        psp = parent;
    }
    return 0;
}

// The shell that the handler at `field` of shell's PSP leads to. DOS
// records there the handler in force when the shell started, and the
// program that installed it owns the block it lies in: the shell it
// was started from, or a program such as a file manager's DOS shell,
// whose parents lead to that shell. `shell` itself when the handler
// leads to no shell.
Segment shellByHandler(Segment shell, uint16_t field)
{
    Segment segment = peekWord(shell, (uint16_t)(field + 2));
    Segment paragraph = (Segment)(segment + (peekWord(shell, field) >> 4));
    // Past FFFFh a handler lies in the high memory area, in no block.
    Segment up = paragraph < segment ? 0 : shellAbove(ownerOfBlockHolding(paragraph));
    return up ? up : shell;
}

// The shell that started `shell`. It is `shell` itself when neither
// handler leads to another shell: the primary's lie in the kernel, in
// its own block, or in a program that DOS loaded before any shell.
// 0 when the two handlers lead to two different shells.
Segment startingShell(Segment shell)
{
    Segment byBreak = shellByHandler(shell, kPspBreakHandler);
    Segment byError = shellByHandler(shell, kPspErrorHandler);
    if (byBreak == shell || byBreak == byError)
        return byError;
    if (byError == shell)
        return byBreak;
    return 0;
}

// From a shell up to the one that no other shell started, the primary;
// 0 when that cannot be told (a loop, or handlers in two shells).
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

// The first way to a shell: the owner of the first block in the arena
// owned by a self-parented PSP. The block need not be the one that
// holds the PSP (Enhanced DR-DOS puts a small block of the shell in
// front of it).
Segment shellByArena()
{
    Segment m = gFirstMcb;
    while ((m = nextBlock(m)) != 0)
        if (ownedByRootShell(m))
            return ownerOf(m);
    return 0;
}

// The second way: up the parent chain to the PSP that names itself.
// DOSBox keeps its primary shell in front of the first MCB, out of the
// arena's reach. Ends at 0, or after kMaxParentSteps, which a chain
// that loops reaches.
Segment shellByParents()
{
    Segment psp = currentPsp();
    for (uint16_t step = 0; step < kMaxParentSteps && psp; ++step) {
        Segment parent = peekWord(psp, kPspParent);
        if (parent == psp)
            return psp;
        psp = parent;
    }
    return 0;
}

// The environment of the primary shell above `shell`, or 0.
Segment primaryEnvFrom(Segment shell)
{
    Segment primary = primaryShellFrom(shell);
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
    Segment next = (Segment)(mcb + peekWord(mcb, kMcbSize) + 1);
    // Past FFFFh the chain would wrap to low memory: a damaged arena.
    return next > mcb ? next : 0;
}

bool ownedBy(Segment block, Segment psp)
{
    return peekWord((Segment)(block - 1), kMcbOwner) == psp;
}

bool ownedByRootShell(Segment mcb) { return isShell(ownerOf(mcb)); }

Segment rootEnvSegment()
{
    gFirstMcb = firstArenaSegment();
    gUpperMcb = upperArenaSegment();
    Segment env = primaryEnvFrom(shellByArena());
    return env ? env : primaryEnvFrom(shellByParents());
}

Segment parentEnvSegment()
{
    Segment parent = peekWord(currentPsp(), kPspParent);
    // Some DOS versions leave 0 here; segment 0 is the interrupt table.
    return parent ? environmentOf(parent) : 0;
}
