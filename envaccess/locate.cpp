#include "envaccess/locate.h"

namespace {

// More PSPs than any chain of nested shells and programs holds.
const uint16_t kMaxParentSteps = 64;
const uint16_t kMaxEnvParagraphs = 4096;

// Below this paragraph lie the interrupt table and the BIOS's data: no
// MCB and no PSP. Owners below it mark blocks that belong to no program:
// 0 a free block, 0006h to 0008h DOS's own.
const Segment kFirstDosParagraph = 0x0050;

// Every step of the search for the primary shell answers a segment, or
// one of two values that no PSP, block or MCB of the arena can be: kNone,
// nothing there (the kernel, ROM, a chain that leads to no shell), and
// kCannotTell (damage, memory the walk cannot reach, a chain that loops).
// Segment 0 is the interrupt table; FFFFh is the top of the BIOS ROM.
const Segment kNone = 0;
const Segment kCannotTell = 0xFFFF;

// True for a segment that is neither of the two.
bool found(Segment answer) { return (Segment)(answer + 1) > 1; }

Segment ownerOf(Segment mcb) { return peekWord(mcb, kMcbOwner); }

// A PSP that names itself as parent.
bool isShell(Segment psp) { return psp >= kFirstDosParagraph && peekWord(psp, kPspParent) == psp; }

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
// no Ctrl-Break, error or early end can leave DOS other than it was. It
// asks DOS for the list of lists once, when it starts, and keeps the two
// words it needs to itself: in static members, which cost no pointer to
// pass from step to step, set by primaryEnv before any step reads them.
class PrimarySearch {
public:
    // The environment of the primary shell, or 0.
    static Segment primaryEnv();

private:
    static bool startInFront();
    static Segment nextBlock(Segment mcb);
    static Segment walk(Segment paragraph, Segment primary);
    static Segment climb(Segment psp, bool shells);
    static Segment shellByHandler(Segment shell, uint16_t field);
    static Segment startingShell(Segment shell);

    // The first MCB of the walk: the one the list of lists names, or one
    // in front of it.
    static Segment arenaStart_;
    // The MCB at the end of conventional memory that leads into upper
    // memory, as the list of lists names it at 66h: FFFFh where there is
    // none, 0 where the list ends before it (MS-DOS 4.00).
    static Segment upperLinkMcb_;
};

Segment PrimarySearch::arenaStart_;
Segment PrimarySearch::upperLinkMcb_;

Segment PrimarySearch::primaryEnv()
{
    arenaStart_ = firstArenaSegment(&upperLinkMcb_);
    if (!startInFront())
        return 0;
    Segment primary = climb(currentPsp(), true);
    return found(primary) && walk(kCannotTell, primary) == kNone ? environmentOf(primary) : 0;
}

// DOSBox keeps its primary shell's PSP block and environment in front of
// the MCB that the list of lists names, in blocks that lead there: the
// walk starts at the first of them. Below them lies the kernel. False
// when the PSP block of a shell lies in front and leads nowhere: the walk
// cannot read what may be the primary's.
bool PrimarySearch::startInFront()
{
    for (Segment m = (Segment)(arenaStart_ - 1); m >= kFirstDosParagraph && m < arenaStart_; --m) {
        if (peekByte(m, kMcbSignature) != kMcbMore)
            continue;
        Segment psp = (Segment)(m + 1);
        if ((Segment)(psp + peekWord(m, kMcbSize)) == arenaStart_)
            arenaStart_ = m;
        else if (ownerOf(m) == psp && isShell(psp))
            return false;
    }
    return true;
}

// The MCB after mcb, a signed one, in the walk: kNone at the end of the
// arena, kCannotTell where the arena goes on in memory the walk cannot
// read (a Z block below upper memory that leads nowhere). The walk tests
// each MCB's signature before it reads the block, and steps past a block
// only when what it looks for lies behind it, so no step wraps past
// FFFFh. With the UMB link off, FreeDOS and DOSBox end conventional
// memory in a Z block that reaches exactly up to the MCB that leads into
// upper memory, and another DOS may mark that very MCB Z instead; the
// walk steps on in both cases, as it would with the link on.
Segment PrimarySearch::nextBlock(Segment mcb)
{
    Segment end = (Segment)(mcb + peekWord(mcb, kMcbSize) + 1);
    if (peekByte(mcb, kMcbSignature) == kMcbMore || mcb == upperLinkMcb_ || end == upperLinkMcb_)
        return end;
    // The last block: the end, once the walk has come as far as upper
    // memory or where DOS names none (FFFFh, or 0 on MS-DOS 4.00).
    return (Segment)(upperLinkMcb_ + 1) <= (Segment)(mcb + 1) ? kNone : kCannotTell;
}

// The walk of the arena, for the owner of the block that holds
// `paragraph`: kFreeOwner (which reads as kNone) for a free block, whose
// program has ended, kNone below the arena (the kernel) and above its end
// (ROM), kCannotTell past damage or where the walk cannot reach.
//
// With `primary` set, the walk looks for kCannotTell, a paragraph no block
// holds, to the end of the arena, and every block a shell owns on the way
// must lead to `primary`, or the answer is kCannotTell: a shell that
// another program popped up, or one that takes itself for the primary
// (4DOS started from FreeCOM loaded high does), leads to a primary of its
// own, and then memory does not tell which one DOS started.
Segment PrimarySearch::walk(Segment paragraph, Segment primary)
{
    Segment m = arenaStart_;
    if (paragraph < m)
        return kNone;
    do {
        if (!mcbSigned(m))
            return kCannotTell;
        // Only a size that wraps past FFFFh holds kCannotTell: damage.
        if ((Segment)(paragraph - m) <= peekWord(m, kMcbSize))
            return primary ? kCannotTell : ownerOf(m);
        if (primary && ownedByRootShell(m) && climb(ownerOf(m), true) != primary)
            return kCannotTell;
        m = nextBlock(m);
    } while (found(m));
    return m;
}

// Up from the program at psp, through programs that are no shell, to the
// shell it runs in: the PSP that names itself. With `shells` on, from
// there on from shell to the shell that started it, to the primary.
// Every PSP on the way must own the block it lies in. kNone for a chain
// that leaves the arena (the kernel's own PSP, 0060h on FreeDOS, the
// parent of a program that INSTALL= loads; 0008h, the owner of DOS's own
// blocks, which is no PSP; 0) or reaches a program that has ended, its
// block free. kCannotTell for a PSP inside another program's block, for
// handlers that lead to two shells, and for a chain that loops.
Segment PrimarySearch::climb(Segment psp, bool shells)
{
    for (uint16_t step = 0; step < kMaxParentSteps; ++step) {
        Segment owner = walk(psp, kNone);
        // Segment 0 lies outside the arena too, which reads as kNone.
        if (owner != psp || !psp)
            return owner == kNone ? kNone : kCannotTell;
        Segment up = peekWord(psp, kPspParent);
        if (up == psp) {
            if (!shells)
                return psp;
            up = startingShell(psp);
            if (up == psp || up == kCannotTell)
                return up;
        }
        psp = up;
    }
    return kCannotTell;
}

// The shell that the handler at `field` of shell's PSP leads to. DOS
// records there the handler in force when the shell started, and the
// program that installed it owns the block it lies in: the shell it was
// started from, or a program such as a file manager's DOS shell, whose
// parents lead to that shell. `shell` itself when the handler leads to
// no shell; kCannotTell when it leads back to `shell` through another
// program, which `shell` cannot have started before it started itself.
Segment PrimarySearch::shellByHandler(Segment shell, uint16_t field)
{
    Segment segment = peekWord(shell, (uint16_t)(field + 2));
    Segment paragraph = (Segment)(segment + (peekWord(shell, field) >> 4));
    // Past FFFFh a handler lies in the high memory area: the kernel's.
    if (paragraph < segment)
        return shell;
    Segment owner = walk(paragraph, kNone);
    if (owner == shell)
        return shell;
    Segment up = owner == kCannotTell ? kCannotTell : climb(owner, false);
    if (up == kNone)
        return shell;
    return up == shell ? kCannotTell : up;
}

// The shell that started `shell`. It is `shell` itself when neither
// handler leads to another shell: the primary's lie in the kernel, in
// its own block, or in a program that DOS loaded before any shell.
// kCannotTell when the two handlers lead to two different shells.
Segment PrimarySearch::startingShell(Segment shell)
{
    Segment byBreak = shellByHandler(shell, kPspBreakHandler);
    Segment byError = shellByHandler(shell, kPspErrorHandler);
    if (byBreak == shell || byBreak == byError)
        return byError;
    if (byError == shell)
        return byBreak;
    return kCannotTell;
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
    return PrimarySearch::primaryEnv();
}

Segment parentEnvSegment()
{
    Segment parent = peekWord(currentPsp(), kPspParent);
    // Some DOS versions leave 0 here; segment 0 is the interrupt table.
    return parent ? environmentOf(parent) : 0;
}
