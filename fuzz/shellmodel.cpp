#include "fuzz/shellmodel.h"

#include <vector>

#include "simdos/layouts.h"

namespace {

const uint8_t M = SimDos::kMore;
const uint8_t Z = SimDos::kLast;
const Segment kFree = 0x0000;
const Segment kSystem = 0x0008;
// The kernel's own PSP: the parent of what INSTALL= loads, in no block.
const Segment kKernelPsp = 0x0060;
// Where DOSBox puts its primary shell, in front of the first MCB.
const Segment kInFrontAt = 0x0117;
const Segment kUpperLinkMcb = 0x9FFF;  // the MCB that leads into upper memory
const Segment kUpperStart = 0xC800;
const Segment kUpperEnd = 0xF000;      // the BIOS ROM above
// The copy of its parent's environment that DOS gives a new program.
const uint16_t kCopyParagraphs = 5;

enum RegionId { kFront, kLow, kUpper };

struct Block {
    Segment mcb;
    uint16_t paragraphs;
    Segment owner;
    RegionId region;
};

// A run of blocks, laid out from `next` on.
struct Region {
    Segment next;
    std::vector<size_t> blocks;  // indices into Builder::blocks_
};

// A program DOS started: its PSP and the block of its environment.
struct Process {
    Segment psp;
    size_t env;
};

class Builder {
public:
    Builder(SimDos& dos, FuzzInput& in, ModelArena& out) : dos_(dos), in_(in), out_(out) {}
    void build();

private:
    void note(const char* text) { out_.story += text; }
    size_t addBlock(RegionId region, uint16_t paragraphs, Segment owner);
    size_t allocate(uint16_t paragraphs, Segment owner, bool high);
    bool high() { return upper_ && in_.number(0, 3) == 0; }
    bool lastIn(size_t block) const { return regions_[blocks_[block].region].blocks.back() == block; }
    Segment segmentOf(size_t block) const { return (Segment)(blocks_[block].mcb + 1); }
    FarPointer pointInto(size_t block);
    void installHandlersOf(size_t block) { inForce_ = {pointInto(block), pointInto(block)}; }
    Process start(Segment parent, uint16_t paragraphs, bool high, bool namesItself, size_t* own);
    Process startShell(Segment starter, bool primary, bool primaryHigh = false);
    void startPrimaryInFront();
    void lay(RegionId region, uint8_t last);
    void damage();

    SimDos& dos_;
    FuzzInput& in_;
    ModelArena& out_;
    std::vector<Block> blocks_;
    Region regions_[3] = {{kInFrontAt, {}}, {0, {}}, {kUpperStart, {}}};
    bool upper_ = false;
    Handlers inForce_{};
    std::vector<Process> chain_;  // from the primary to the running program
    size_t shellBlock_ = 0;       // the PSP block of the shell started last
    // The PSP blocks of the secondary shells on the way that lead back to
    // the primary: those started before any shell that takes itself for
    // the primary.
    std::vector<size_t> secondaries_;
    bool selfMade_ = false;
    bool namedItself_ = false;    // whether that shell names itself
};

size_t Builder::addBlock(RegionId region, uint16_t paragraphs, Segment owner)
{
    Region& r = regions_[region];
    blocks_.push_back({r.next, paragraphs, owner, region});
    r.blocks.push_back(blocks_.size() - 1);
    r.next = (Segment)(r.next + paragraphs + 1);
    return blocks_.size() - 1;
}

// A block of `paragraphs` for `owner`; now and then behind a free one. A
// block that does not fit into upper memory goes low.
size_t Builder::allocate(uint16_t paragraphs, Segment owner, bool high)
{
    RegionId region = high && (uint32_t)regions_[kUpper].next + paragraphs + 0x80 < kUpperEnd ? kUpper : kLow;
    if (in_.number(0, 4) == 0)
        addBlock(region, in_.number(1, 0x30), kFree);
    return addBlock(region, paragraphs, owner);
}

// A handler inside the block: a segment at or a little past its PSP, an
// offset that stays within it.
FarPointer Builder::pointInto(size_t block)
{
    const Block& b = blocks_[block];
    uint16_t past = (uint16_t)(b.paragraphs < 0x20 ? b.paragraphs - 1 : 0x1F);
    Segment segment = (Segment)(b.mcb + 1 + in_.number(0, past));
    uint32_t room = (uint32_t)(b.mcb + 1 + b.paragraphs - segment) * 16;
    return {segment, in_.number(0, (uint16_t)(room > 0x10000 ? 0xFFFF : room - 1))};
}

// A program started by parent: DOS gives it a copy of the environment in
// front of its own block and records the handlers in force.
Process Builder::start(Segment parent, uint16_t paragraphs, bool high, bool namesItself, size_t* own)
{
    size_t copy = allocate(kCopyParagraphs, 0, high);
    *own = allocate(paragraphs, 0, high);
    Segment psp = segmentOf(*own);
    blocks_[copy].owner = psp;
    blocks_[*own].owner = psp;
    dos_.envBlock(segmentOf(copy), kCopyParagraphs * 16, {"COMSPEC=C:\\COMMAND.COM"});
    dos_.psp(psp, namesItself ? psp : parent, segmentOf(copy));
    dos_.pspHandlers(psp, inForce_.onBreak, inForce_.onError);
    return {psp, copy};
}

// A shell started by starter, or the primary (in upper memory where
// `high` says): it names itself or its starter, may take an environment
// block of its own, and installs its own handlers.
Process Builder::startShell(Segment starter, bool primary, bool primaryHigh)
{
    namedItself_ = primary || in_.number(0, 3) != 0;
    if (!namedItself_)
        note(" naming its starter");
    bool high = primary ? primaryHigh : this->high();
    Process shell = start(starter, in_.number(0x20, 0x180), high, namedItself_, &shellBlock_);
    switch (in_.number(0, 3)) {
    case 0:
        break;  // the copy is its environment
    case 1:
    case 2: {
        // Right behind its PSP block or elsewhere; the copy freed, or left
        // as a stale one (4DOS).
        size_t env = allocate(in_.number(0x08, 0x44), shell.psp, in_.flag() ? high : this->high());
        dos_.envBlock(segmentOf(env), (uint16_t)(blocks_[env].paragraphs * 16),
                      {"PATH=C:\\SHELL", "COMSPEC=C:\\COMMAND.COM"});
        if (in_.flag())
            blocks_[shell.env].owner = kFree;
        shell.env = env;
        dos_.setPspEnvironment(shell.psp, segmentOf(env));
        break;
    }
    default:
        // None recorded: the block right behind its own is the one.
        if (lastIn(shellBlock_)) {
            size_t env = addBlock(blocks_[shellBlock_].region, 0x10, shell.psp);
            dos_.envBlock(segmentOf(env), 0x100, {"PATH=C:\\SHELL"});
            shell.env = env;
            dos_.setPspEnvironment(shell.psp, 0);
            note(" recording no environment");
        }
        break;
    }
    installHandlersOf(shellBlock_);
    return shell;
}

// DOSBox: the shell's PSP block and its environment in front of the MCB
// that the list of lists names, its handlers in its own block.
void Builder::startPrimaryInFront()
{
    size_t own = addBlock(kFront, 0x12, 0);
    size_t env = addBlock(kFront, in_.number(0x10, 0x44), 0);
    Segment psp = segmentOf(own);
    blocks_[own].owner = psp;
    blocks_[env].owner = psp;
    dos_.envBlock(segmentOf(env), (uint16_t)(blocks_[env].paragraphs * 16), {"PATH=Z:\\"});
    dos_.psp(psp, psp, segmentOf(env));
    dos_.pspHandlers(psp, {psp, 0x0000}, {psp, 0x0110});
    chain_.push_back({psp, env});
    shellBlock_ = own;
    installHandlersOf(own);
}

void Builder::lay(RegionId region, uint8_t last)
{
    const std::vector<size_t>& list = regions_[region].blocks;
    for (size_t i = 0; i < list.size(); ++i) {
        const Block& b = blocks_[list[i]];
        dos_.mcb(b.mcb, i + 1 == list.size() ? last : M, b.owner, b.paragraphs);
        ++out_.blocks;
    }
}

void Builder::damage()
{
    const Block& b = blocks_[in_.number(0, (uint16_t)(blocks_.size() - 1))];
    switch (in_.number(0, 3)) {
    case 0: {
        note("; damage: a bad signature");
        uint8_t signature = in_.byte();
        dos_.setMcbSignature(b.mcb, signature == M || signature == Z ? (uint8_t)(signature ^ 0x80) : signature);
        break;
    }
    case 1: {
        // Past FFFFh: a size that a walk would follow back into low
        // memory. A wrong size that leads to another MCB is no damage a
        // search can see: the blocks it covers are gone from memory's view.
        note("; damage: a size that wraps");
        uint16_t past = in_.number(0, b.mcb < 0x200 ? b.mcb : 0x200);
        dos_.setMcbParagraphs(b.mcb, (uint16_t)(0xFFFF - b.mcb + past));
        break;
    }
    case 2: {
        // The program's parent names the program, where it names another
        // PSP than its own; else the primary's handlers lead into the
        // block of a shell that leads back to it.
        note("; damage: a chain that loops");
        Segment parent = chain_[chain_.size() - 2].psp;
        if (dos_.byteAt(parent, 0x16) != (parent & 0xFF) || dos_.byteAt(parent, 0x17) != parent >> 8) {
            dos_.setPspParent(parent, chain_.back().psp);
        } else if (!secondaries_.empty()) {
            size_t shell = secondaries_[in_.number(0, (uint16_t)(secondaries_.size() - 1))];
            dos_.pspHandlers(chain_[0].psp, pointInto(shell), pointInto(shell));
        } else {
            return;
        }
        break;
    }
    default: {
        // The end of conventional memory a paragraph off the MCB that
        // leads into upper memory, or any block's size.
        const Block& off = upper_ ? blocks_[regions_[kLow].blocks.back()] : b;
        note("; damage: a size one off");
        dos_.setMcbParagraphs(off.mcb, (uint16_t)(off.paragraphs + (in_.flag() ? 1 : -1)));
        break;
    }
    }
    out_.damaged = true;
    out_.knowable = false;
}

void Builder::build()
{
    upper_ = in_.number(0, 2) != 0;
    enum { Low, High, InFront } where = Low;
    switch (in_.number(0, 3)) {
    case 1: where = upper_ ? High : Low; break;
    case 2: where = InFront; break;
    default: break;
    }

    // The kernel's handlers: below the first MCB, in the high memory area,
    // or in ROM. The kernel's PSP names itself, or reads 0.
    switch (in_.number(0, 2)) {
    case 0: inForce_ = {{0x0070, in_.number(0, 0x7FF)}, {0x0070, in_.number(0, 0x7FF)}}; break;
    case 1: inForce_ = {{0xFFFF, in_.number(0x10, 0xFFFF)}, {0xFFFF, in_.number(0x10, 0xFFFF)}}; break;
    default: inForce_ = {{0xF000, in_.number(0, 0xFFFF)}, {0xF000, in_.number(0, 0xFFFF)}}; break;
    }
    dos_.psp(kKernelPsp, in_.flag() ? kKernelPsp : 0, 0);

    Segment first;
    std::vector<Process> installed;
    std::vector<size_t> installedBlocks;
    if (where == InFront) {
        note("primary in front of the first MCB");
        startPrimaryInFront();
        first = regions_[kFront].next;
        regions_[kLow].next = first;
        addBlock(kLow, in_.number(0x01, 0x10), kSystem);
    } else {
        static const Segment kFirstMcbs[] = {0x0100, 0x0270, 0x0390};
        first = kFirstMcbs[in_.number(0, 2)];
        regions_[kLow].next = first;
        addBlock(kLow, in_.number(0x10, 0x100), kSystem);  // DOS's own
        // Resident programs of INSTALL=, before any shell; one may hook
        // both handlers, one may later pop up a shell.
        uint16_t residents = in_.number(0, 3) == 0 ? in_.number(1, 2) : 0;
        bool hooked = false;
        for (uint16_t i = 0; i < residents; ++i) {
            note("an INSTALL= resident program");
            size_t own;
            installed.push_back(start(kKernelPsp, in_.number(0x10, 0x60), high(), false, &own));
            installedBlocks.push_back(own);
            if (in_.flag()) {
                note(" hooking INT 23h and 24h");
                installHandlersOf(own);
                hooked = true;
            }
            note("; ");
        }
        note(where == High ? "primary in upper memory" : "primary low");
        chain_.push_back(startShell(kKernelPsp, true, where == High));
        if (!hooked && in_.number(0, 2) == 0) {
            // MS-DOS and DR-DOS: the primary's handlers lie in its own block.
            dos_.pspHandlers(chain_[0].psp, pointInto(shellBlock_), pointInto(shellBlock_));
            note(" with its handlers in its own block");
        }
    }
    out_.primaryEnv = segmentOf(chain_[0].env);

    // From the primary to the running program.
    bool inShell = true;
    uint16_t levels = in_.number(0, 4);
    for (uint16_t level = 0; level < levels; ++level) {
        Segment current = chain_.back().psp;
        switch (in_.number(0, 3)) {
        case 0:
            if (!inShell)
                break;
            note("; a secondary shell");
            chain_.push_back(startShell(current, false));
            if (in_.number(0, 9) == 0) {
                selfMade_ = true;
                // 4DOS started from FreeCOM loaded high takes itself for
                // the primary: its handlers in its own block.
                note(" taking itself for the primary");
                dos_.setPspParent(chain_.back().psp, chain_.back().psp);
                dos_.pspHandlers(chain_.back().psp, pointInto(shellBlock_), pointInto(shellBlock_));
                out_.knowable = false;
            }
            if (!selfMade_)
                secondaries_.push_back(shellBlock_);
            break;
        case 1: {
            note("; a program");
            size_t own;
            chain_.push_back(start(current, in_.number(0x10, 0x100), high(), false, &own));
            switch (in_.number(0, 2)) {
            case 0: note(" hooking INT 23h and 24h"); installHandlersOf(own); break;
            case 1: note(" hooking INT 24h"); inForce_.onError = pointInto(own); break;
            default: break;
            }
            inShell = in_.number(0, 3) != 0;
            if (inShell) {
                note(" starts a shell");
                chain_.push_back(startShell(chain_.back().psp, false));
                if (!selfMade_)
                    secondaries_.push_back(shellBlock_);
            }
            break;
        }
        case 2: {
            if (!inShell)
                break;
            note("; a resident program at the prompt");
            Handlers shells = inForce_;
            size_t own;
            start(current, in_.number(0x10, 0x60), high(), false, &own);
            if (in_.flag()) {
                note(" hooking both");
                installHandlersOf(own);
                if (in_.flag()) {
                    note(", the shell putting its own back");
                    inForce_ = shells;
                }
            }
            break;
        }
        default: {
            if (!inShell)
                break;
            // A shell started, a resident program loaded in it, the shell
            // ended: its blocks are free, the resident program's parent is
            // gone, and DOS put back the handlers in force before.
            note("; a resident program of a shell that has ended");
            Handlers before = inForce_;
            size_t from = blocks_.size();
            Process gone = startShell(current, false);
            size_t to = blocks_.size();
            size_t own;
            start(gone.psp, in_.number(0x10, 0x40), high(), false, &own);
            for (size_t i = from; i < to; ++i)
                if (blocks_[i].owner == gone.psp)
                    blocks_[i].owner = kFree;
            inForce_ = before;
            break;
        }
        }
    }

    // A resident program loaded before any shell pops up a shell, which
    // the program runs in: a shell whose start memory does not tell from
    // the primary's, unless it names itself and its handlers are those of
    // the shell it interrupted.
    if (!installed.empty() && inShell && in_.number(0, 3) == 0) {
        size_t which = in_.number(0, (uint16_t)(installed.size() - 1));
        note("; a shell popped up by an INSTALL= resident program");
        bool hooked = in_.flag();
        if (hooked) {
            note(" that hooked both first");
            installHandlersOf(installedBlocks[which]);
        }
        chain_.push_back(startShell(installed[which].psp, false));
        if (hooked || !namedItself_)
            out_.knowable = false;
    }

    // The running program.
    const Process& parent = chain_.back();
    out_.parentEnv = blocks_[parent.env].owner == parent.psp ? segmentOf(parent.env) : 0;
    note("; the program");
    size_t own;
    chain_.push_back(start(parent.psp, in_.number(0x10, 0x200), high(), false, &own));

    // The ends of conventional and upper memory, and the MCB between.
    Segment lowEnd = upper_ ? kUpperLinkMcb : (Segment)0xA000;
    addBlock(kLow, (uint16_t)(lowEnd - regions_[kLow].next - 1), kFree);
    bool linked = upper_ && in_.number(0, 2) == 0;
    bool zOnLink = upper_ && !linked && in_.number(0, 3) == 0;
    lay(kFront, M);
    lay(kLow, linked || zOnLink ? M : Z);
    if (upper_) {
        addBlock(kUpper, (uint16_t)(kUpperEnd - regions_[kUpper].next - 1), kFree);
        dos_.mcb(kUpperLinkMcb, zOnLink ? Z : M, kSystem, (uint16_t)(kUpperStart - kUpperLinkMcb - 1));
        ++out_.blocks;
        lay(kUpper, Z);
    }
    dos_.setFirstArena(first);
    // Without upper memory the list of lists names none, or ends before 66h.
    dos_.setUpperLinkMcb(upper_ ? kUpperLinkMcb : in_.flag() ? 0xFFFF : 0x0000);
    dos_.setCurrentPsp(chain_.back().psp);

    if (in_.number(0, 5) == 0)
        damage();
    dos_.clearLog();
}

}  // namespace

ModelArena buildModelArena(SimDos& dos, FuzzInput& in)
{
    ModelArena arena;
    Builder(dos, in, arena).build();
    return arena;
}

size_t searchReadBound(const ModelArena& arena)
{
    // A walk reads at most four fields a block, and two more blocks in
    // front of the first MCB; a climb takes at most 64 steps, each a walk
    // for the PSP's own block and, at a shell, two handlers, each a walk
    // and a climb through programs. The search climbs from the program
    // and from every block a shell owns.
    const size_t kSteps = 64;
    size_t walk = 4 * ((size_t)arena.blocks + 2);
    size_t throughPrograms = kSteps * (walk + 1);
    size_t step = walk + 1 + 2 * (2 + walk + throughPrograms);
    return ((size_t)arena.blocks + 1) * kSteps * step;
}
