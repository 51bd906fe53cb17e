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
// words it needs to itself.
class PrimarySearch {
public:
    // The environment of the primary shell, or 0.
    static Segment primaryEnv();

private:
    // True when the walk reads the arena to its end and every shell in it
    // leads to `primary`.
    static bool everyShellLeadsTo(Segment primary);
    static Segment walkStart(Segment psp);
    static Segment nextBlock(Segment mcb);
    static Segment ownerOfBlockHolding(Segment paragraph, Segment psp);
    static Segment climb(Segment psp, bool shells);
    static Segment shellByHandler(Segment shell, uint16_t field);
    static Segment startingShell(Segment shell);

    static Segment firstMcb_;
    // The MCB at the end of conventional memory that leads into upper
    // memory, as the list of lists names it at 66h: FFFFh where there is
    // none, 0 where the list ends before it (MS-DOS 4.00).
    static Segment upperLinkMcb_;
};

Segment PrimarySearch::firstMcb_;
Segment PrimarySearch::upperLinkMcb_;

Segment PrimarySearch::primaryEnv()
{
    firstMcb_ = firstArenaSegment(&upperLinkMcb_);
    Segment primary = climb(currentPsp(), true);
    return found(primary) && everyShellLeadsTo(primary) ? environmentOf(primary) : 0;
}

// Where a walk that looks for the block of psp starts: at the first MCB,
// or at psp's own MCB in front of it when a chain of blocks leads from
// there to the first MCB. DOSBox keeps its primary shell's PSP block and
// environment in front of the MCB that the list of lists names.
Segment PrimarySearch::walkStart(Segment psp)
{
    Segment start = (Segment)(psp - 1);
    Segment m = start;
    while (m >= kFirstDosParagraph && m < firstMcb_)
        m = nextArenaBlock(m);
    return m == firstMcb_ ? start : firstMcb_;
}

// The MCB after mcb, a signed one, in the walk: kNone at the end of the
// arena, kCannotTell where the arena goes on in memory the walk cannot
// read (a size that wraps past FFFFh, or a Z block below upper memory
// that leads nowhere). The walk tests each MCB's signature before it
// reads the block. With the UMB link off, FreeDOS
// and DOSBox end conventional memory in a Z block that reaches exactly
// up to the MCB that leads into upper memory, and another DOS may mark
// that very MCB Z instead; the walk steps on in both cases, as it would
// with the link on.
Segment PrimarySearch::nextBlock(Segment mcb)
{
    Segment end = (Segment)(mcb + peekWord(mcb, kMcbSize) + 1);
    if (peekByte(mcb, kMcbSignature) == kMcbMore || mcb == upperLinkMcb_ || end == upperLinkMcb_)
        return end > mcb ? end : kCannotTell;
    // The last block: the end, once the walk has come as far as upper
    // memory or where DOS names none (FFFFh, or 0 on MS-DOS 4.00).
    return (Segment)(upperLinkMcb_ + 1) <= (Segment)(mcb + 1) ? kNone : kCannotTell;
}

// The owner of the arena block that holds `paragraph`, looked for from
// the walk's start for psp: kNone below the arena (the kernel) and above
// its end (ROM), kCannotTell past damage or where the walk cannot reach,
// and for a free block, whose program has ended.
Segment PrimarySearch::ownerOfBlockHolding(Segment paragraph, Segment psp)
{
    Segment m = walkStart(psp);
    if (paragraph < m)
        return kNone;
    do {
        if (!mcbSigned(m))
            return kCannotTell;
        if ((Segment)(paragraph - m) <= peekWord(m, kMcbSize)) {
            Segment owner = ownerOf(m);
            return owner == kFreeOwner ? kCannotTell : owner;
        }
        m = nextBlock(m);
    } while (found(m));
    return m;
}

// Up from the program at psp, through programs that are no shell, to the
// shell it runs in: the PSP that names itself. With `shells` on, from
// there on from shell to the shell that started it, to the primary.
// Every PSP on the way must own the block it lies in. kNone for a chain
// that leaves the arena: the kernel's own PSP (0060h on FreeDOS, the
// parent of a program that INSTALL= loads), 0008h, the owner of DOS's own
// blocks, which is no PSP, and 0. kCannotTell for a PSP in a free block or
// another program's, for handlers in two shells, and for a chain that
// loops.
Segment PrimarySearch::climb(Segment psp, bool shells)
{
    for (uint16_t step = 0; step < kMaxParentSteps; ++step) {
        if (psp < kFirstDosParagraph)
            return kNone;
        Segment owner = ownerOfBlockHolding(psp, psp);
        if (owner != psp)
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
// no shell.
Segment PrimarySearch::shellByHandler(Segment shell, uint16_t field)
{
    Segment segment = peekWord(shell, (uint16_t)(field + 2));
    Segment paragraph = (Segment)(segment + (peekWord(shell, field) >> 4));
    // Past FFFFh a handler lies in the high memory area: the kernel's.
    if (paragraph < segment)
        return shell;
    Segment owner = ownerOfBlockHolding(paragraph, segment);
    Segment up = owner == kCannotTell ? kCannotTell : climb(owner, false);
    return up == kNone ? shell : up;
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

// A shell that another program popped up, or one that takes itself for
// the primary (4DOS started from FreeCOM loaded high does), leads to a
// primary of its own; then memory does not tell which one DOS started.
bool PrimarySearch::everyShellLeadsTo(Segment primary)
{
    Segment m = firstMcb_;
    do {
        if (!mcbSigned(m))
            return false;
        if (ownedByRootShell(m)) {
            Segment up = climb(ownerOf(m), true);
            if (up != primary && up != kNone)
                return false;
        }
        m = nextBlock(m);
    } while (found(m));
    return m == kNone;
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
