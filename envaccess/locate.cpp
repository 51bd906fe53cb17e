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

// The search for the primary shell. It reads the arena whole, upper memory
// included, and changes nothing of DOS: it never switches the UMB link, so
// no Ctrl-Break, error or early end can leave DOS other than it was.
class RootSearch {
public:
    RootSearch() : first_(firstArenaSegment()), upper_(upperArenaSegment()) {}

    // The primary's environment, by the arena's first shell, or else by the
    // end of the parent chain; 0 when neither leads to one.
    Segment environment() const
    {
        Segment env = primaryEnvFrom(shellByArena());
        return env ? env : primaryEnvFrom(shellByParents());
    }

private:
    // The MCB after mcb in the walk, or 0 at its end. With the UMB link
    // off, conventional memory ends in a Z block that reaches exactly up
    // to the MCB that the list of lists names for upper memory; the walk
    // goes on there, as DOS would with the link on.
    Segment nextBlock(Segment mcb) const
    {
        if (peekByte(mcb, kMcbSignature) == kMcbLast
            && (uint32_t)mcb + peekWord(mcb, kMcbSize) + 1 == upper_
            && peekByte(upper_, kMcbSignature) == kMcbMore)
            return upper_;
        return nextArenaBlock(mcb);
    }

    // The owner of the arena block that holds `paragraph`; 0 for the
    // kernel, ROM, or memory behind a damaged block.
    Segment ownerOfBlockHolding(uint32_t paragraph) const
    {
        for (Segment m = first_; m; m = nextBlock(m)) {
            if (!mcbSigned(m))
                return 0;
            if (paragraph > m && paragraph <= (uint32_t)m + peekWord(m, kMcbSize))
                return ownerOf(m);
        }
        return 0;
    }

    // The shell at psp or up its parent chain, through programs that are
    // no shell: the PSP that names itself. 0 when the chain loops, ends,
    // or reaches a PSP that does not own the block it lies in: the
    // kernel's own PSP (0060h on FreeDOS, the parent of a program that
    // INSTALL= loads) lies in no block of the arena.
    Segment shellAbove(Segment psp) const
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
    Segment shellByHandler(Segment shell, uint16_t field) const
    {
        uint32_t paragraph = (uint32_t)peekWord(shell, (uint16_t)(field + 2)) + (peekWord(shell, field) >> 4);
        Segment up = shellAbove(ownerOfBlockHolding(paragraph));
        return up ? up : shell;
    }

    // The shell that started `shell`. It is `shell` itself when neither
    // handler leads to another shell: the primary's lie in the kernel, in
    // its own block, or in a program that DOS loaded before any shell.
    // 0 when the two handlers lead to two different shells.
    Segment startingShell(Segment shell) const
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
    Segment primaryShellFrom(Segment shell) const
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
    Segment shellByArena() const
    {
        Segment m = first_;
        while ((m = nextBlock(m)) != 0)
            if (ownedByRootShell(m))
                return ownerOf(m);
        return 0;
    }

    // The second way: up the parent chain to the PSP that names itself.
    // DOSBox keeps its primary shell in front of the first MCB, out of the
    // arena's reach. Ends at 0, at a PSP seen before, or after
    // kMaxParentSteps.
    static Segment shellByParents()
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
    Segment primaryEnvFrom(Segment shell) const
    {
        Segment primary = shell ? primaryShellFrom(shell) : 0;
        return primary ? environmentOf(primary) : 0;
    }

    Segment first_;  // the first MCB
    Segment upper_;  // the MCB that leads into upper memory, if DOS has one
};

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

Segment rootEnvSegment() { return RootSearch().environment(); }

Segment parentEnvSegment()
{
    Segment parent = peekWord(currentPsp(), kPspParent);
    // Some DOS versions leave 0 here; segment 0 is the interrupt table.
    return parent ? environmentOf(parent) : 0;
}
