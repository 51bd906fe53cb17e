#include "envaccess/locate.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "envaccess/envblock.h"
#include "simdos/arena.h"
#include "simdos/layouts.h"
#include "tests/layoutruns.h"
#include "simdos/simdos.h"

namespace {

// One memory block for chain: an MCB signature, M when more blocks follow or Z on the last, the
// PSP segment of the owner, and the size in paragraphs without the MCB itself.
struct Block {
    uint8_t signature;
    Segment owner;
    uint16_t paragraphs;
};

// Lays blocks out one after the other from 0100h on; returns their MCBs.
// Blocks of 0Fh paragraphs lie at 0100h, 0110h, 0120h, ...; the PSP of
// the block at MCB m, where it has one, is at m + 1.
std::vector<Segment> chain(SimDos& dos, const std::vector<Block>& blocks)
{
    std::vector<Segment> mcbs;
    Segment m = 0x0100;
    for (const Block& b : blocks) {
        dos.mcb(m, b.signature, b.owner, b.paragraphs);
        mcbs.push_back(m);
        // The next MCB follows the block: 0100h + 0Fh + 1 = 0110h. The cast keeps 16 bits, so
        // 0110h + FFEFh + 1 comes back to 0100h, which one row relies on.
        m = (Segment)(m + b.paragraphs + 1);
    }
    dos.setFirstArena(0x0100);
    return mcbs;
}

// The running program at psp, started by parent.
void runs(SimDos& dos, Segment psp, Segment parent)
{
    dos.psp(psp, parent, 0x7500);
    dos.setCurrentPsp(psp);
}

struct LocateCase {
    const char* why;
    std::function<void(SimDos&)> build;
    Segment root;
    Segment parent;
};
PRINT_CASE_AS_WHY(LocateCase)

class Locators : public testing::TestWithParam<LocateCase> {};

TEST_P(Locators, FindTheBlockOrZero)
{
    const LocateCase& c = GetParam();
    SimDos dos;
    c.build(dos);
    EXPECT_EQ(rootEnvSegment(), c.root) << c.why;
    EXPECT_EQ(parentEnvSegment(), c.parent) << c.why;
    EXPECT_TRUE(dos.writes.empty()) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Chains, Locators,
    testing::Values(
        LocateCase{"the shell the program runs in, found by its parents",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                   {'M', 0x0131, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0121);
                       runs(dos, 0x0131, 0x0111);
                   },
                   0x0121, 0x0121},
        LocateCase{"the shell's block is the last one and records its environment",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0131, 0xF},
                                   {'Z', 0x0131, 0xF}});
                       dos.psp(0x0131, 0x0131, 0x0121);
                       runs(dos, 0x0111, 0x0131);
                   },
                   0x0121, 0x0121},
        LocateCase{"a small block of the shell in front of its PSP block",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0121, 0xF}, {'M', 0x0121, 0xF},
                                   {'M', 0x0121, 0xF}, {'M', 0x0141, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0141);  // no PSP: what a wrong reading finds
                       dos.psp(0x0121, 0x0121, 0x0131);
                       runs(dos, 0x0141, 0x0121);
                   },
                   0x0131, 0x0131},
        LocateCase{"a damaged signature on the way to the shell: cannot tell",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'X', 0x0131, 0xF},
                                   {'M', 0x0131, 0xF}, {'Z', 0x0131, 0xF}});
                       dos.psp(0x0131, 0x0131, 0x0141);
                       runs(dos, 0x0111, 0x0131);
                   },
                   0, 0x0141},
        LocateCase{"damage behind the shell and the program: cannot tell",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                   {'M', 0x0131, 0xF}, {'X', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0121);
                       runs(dos, 0x0131, 0x0111);
                   },
                   0, 0x0121},
        LocateCase{"no environment recorded: the block after the shell's own",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                   {'M', 0x0131, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0111, 0);
                       runs(dos, 0x0131, 0x0111);
                   },
                   0x0121, 0x0121},
        LocateCase{"no environment recorded and the shell's block is the last one",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'Z', 0x0121, 0xF}});
                       dos.psp(0x0121, 0x0121, 0);
                       runs(dos, 0x0111, 0x0121);
                   },
                   0, 0},
        LocateCase{"a free block is no shell, though segment 0 reads as self-parented",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', kFreeOwner, 0xF}, {'M', 0x0121, 0xF},
                                   {'M', 0x0121, 0xF}, {'M', 0x0141, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0121, 0x0121, 0x0131);
                       runs(dos, 0x0141, 0x0121);
                   },
                   0x0131, 0x0131},
        LocateCase{"a size that wraps past FFFFh ends the walk: cannot tell",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xFFEF}});
                       dos.psp(0x0121, 0x0121, 0x6100);
                       runs(dos, 0x0111, 0x0121);
                   },
                   0, 0},
        LocateCase{"a parent field of 0 finds no parent",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'Z', 0x0111, 0xF}});
                       runs(dos, 0x0111, 0);
                   },
                   0, 0}), CaseName());

// A stale environment field must never lead to memory the shell does not
// own: a free block, or a block of another program.
INSTANTIATE_TEST_SUITE_P(
    NotTheShells, Locators,
    testing::Values(
        LocateCase{"a free block behind a stale field",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', kFreeOwner, 0xF},
                                   {'M', 0x0131, 0xF}, {'Z', kFreeOwner, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0121);
                       runs(dos, 0x0131, 0x0111);
                   },
                   0, 0},
        LocateCase{"the parent's field names the program's own block",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                   {'M', 0x0131, 0xF}, {'M', 0x0151, 0xF}, {'Z', 0x0151, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0121);
                       dos.psp(0x0131, 0x0111, 0x0141);  // stale: the program's copy
                       runs(dos, 0x0151, 0x0131);
                   },
                   0x0121, 0},
        LocateCase{"no environment recorded and the block behind belongs to another",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0131, 0xF},
                                   {'Z', 0x0131, 0xF}});
                       dos.psp(0x0111, 0x0111, 0);
                       dos.psp(0x0131, 0x0111, 0);
                       dos.setCurrentPsp(0x0131);
                   },
                   0, 0}), CaseName());

// A shell that names itself may still have been started from another: the
// handlers DOS recorded at its start lead up to the primary. Blocks: 0100h
// system, then shell B (PSP 0111h, environment 0121h), shell A (0131h,
// 0141h), what the row adds, and the program, run from B; B's handlers
// point into A's block, A's into the kernel.
void twoShells(SimDos& dos, const std::vector<Block>& more = {})
{
    std::vector<Block> blocks = {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                 {'M', 0x0131, 0xF}, {'M', 0x0131, 0xF}};
    blocks.insert(blocks.end(), more.begin(), more.end());
    Segment program = (Segment)(0x0100 + 0x10 * blocks.size() + 1);
    blocks.push_back({'M', program, 0xF});
    blocks.push_back({'Z', kFreeOwner, 0xF});
    chain(dos, blocks);
    dos.psp(0x0131, 0x0131, 0x0141);
    dos.pspHandlers(0x0131, {0x0060, 0x0100}, {0x0060, 0x0200});  // in the kernel
    dos.psp(0x0111, 0x0111, 0x0121);
    dos.pspHandlers(0x0111, {0x0131, 0x0050}, {0x0131, 0x0068});
    runs(dos, program, 0x0111);
}

INSTANTIATE_TEST_SUITE_P(
    StartedFrom, Locators,
    testing::Values(
        LocateCase{"a secondary below the primary climbs to it",
                   [](SimDos& dos) { twoShells(dos); }, 0x0141, 0x0121},
        LocateCase{"one handler in the primary's block is enough",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.pspHandlers(0x0111, {0xF000, 0x1234}, {0x0131, 0x0068});
                   },
                   0x0141, 0x0121},
        LocateCase{"the primary's handlers in a program it started: a loop",
                   [](SimDos& dos) {
                       // Handlers are recorded when a shell starts, before
                       // it can start anything: damage.
                       twoShells(dos, {{'M', 0x0151, 0xF}});
                       dos.psp(0x0151, 0x0131, 0);
                       dos.pspHandlers(0x0131, {0x0151, 0x0040}, {0x0151, 0x0060});
                   },
                   0, 0x0121},
        LocateCase{"the primary's handlers in the high memory area: no block",
                   [](SimDos& dos) {
                       // FFFF:1130h wraps to 0112h, into B's block.
                       twoShells(dos);
                       dos.pspHandlers(0x0131, {0xFFFF, 0x1130}, {0xFFFF, 0x1130});
                   },
                   0x0141, 0x0121},
        LocateCase{"handlers in a system block: two shells look primary",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.pspHandlers(0x0111, {0x0100, 0x0050}, {0x0100, 0x0068});
                   },
                   0, 0x0121},
        LocateCase{"handlers in the shell's own block, another primary in the arena",
                   [](SimDos& dos) {
                       // As 4DOS records them when FreeCOM runs it from upper memory.
                       twoShells(dos);
                       dos.pspHandlers(0x0111, {0x0111, 0x0050}, {0x0111, 0x0068});
                   },
                   0, 0x0121},
        LocateCase{"another shell in the arena leads to a primary of its own",
                   [](SimDos& dos) {
                       // The program runs in A; B's handlers lie in a program
                       // loaded before any shell.
                       twoShells(dos, {{'M', 0x0151, 0xF}});
                       dos.psp(0x0151, 0x0060, 0);
                       dos.pspHandlers(0x0111, {0x0151, 0x0050}, {0x0151, 0x0068});
                       runs(dos, 0x0161, 0x0131);
                   },
                   0, 0x0141},
        LocateCase{"handlers in two different shells cannot tell",
                   [](SimDos& dos) {
                       twoShells(dos, {{'M', 0x0151, 0xF}});
                       dos.psp(0x0151, 0x0151, 0);
                       dos.pspHandlers(0x0111, {0x0131, 0x0050}, {0x0151, 0x0068});
                   },
                   0, 0x0121},
        LocateCase{"shells started from each other cannot tell",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.pspHandlers(0x0131, {0x0111, 0x0050}, {0x0111, 0x0068});
                   },
                   0, 0x0121},
        LocateCase{"the primary's environment is not its own: none, not the secondary's",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.mcb(0x0140, 'M', kFreeOwner, 0xF);
                   },
                   0, 0x0121},
        LocateCase{"a damaged block between the shells: cannot tell",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.setMcbSignature(0x0120, 'X');  // loading refuses this block
                   },
                   0, 0x0121},
        LocateCase{"the primary's own MCB damaged: cannot tell",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.setMcbSignature(0x0130, 'X');
                   },
                   0, 0x0121},
        LocateCase{"a free last block whose size wraps past FFFFh: cannot tell",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.mcb(0x0160, 'M', kFreeOwner, 0xFEA0);
                   },
                   0, 0x0121}), CaseName());

// A program that starts a shell (a file manager's DOS shell) installs its
// own handlers first: they lead into its block, and its parents lead on to
// the shell it runs in. Blocks as in twoShells; programs at 0151h and
// 0161h, one block each, behind shell A.
void shellOut(SimDos& dos, Segment parent, FarPointer onBreak, FarPointer onError)
{
    twoShells(dos, {{'M', 0x0151, 0xF}, {'M', 0x0161, 0xF}});
    // The first program's parent is the row's choice; the second starts out below A, so a row can
    // lead from 0151h through 0161h to 0131h.
    dos.psp(0x0151, parent, 0);
    dos.psp(0x0161, 0x0131, 0);
    dos.pspHandlers(0x0111, onBreak, onError);
}

INSTANTIATE_TEST_SUITE_P(
    StartedByAProgram, Locators,
    testing::Values(
        LocateCase{"both handlers in the program: on to the shell it runs in",
                   [](SimDos& dos) { shellOut(dos, 0x0131, {0x0151, 0x0040}, {0x0151, 0x0060}); },
                   0x0141, 0x0121},
        LocateCase{"the error handler in the program, the break handler in the shell",
                   [](SimDos& dos) { shellOut(dos, 0x0131, {0x0131, 0x0050}, {0x0151, 0x0060}); },
                   0x0141, 0x0121},
        LocateCase{"a program started by another program",
                   [](SimDos& dos) { shellOut(dos, 0x0161, {0x0151, 0x0040}, {0x0151, 0x0060}); },
                   0x0141, 0x0121},
        LocateCase{"the primary's handlers in a program whose parent is the kernel's PSP",
                   [](SimDos& dos) {
                       // Loaded by INSTALL= before any shell. The kernel's
                       // PSP names itself too, but lies in no block.
                       shellOut(dos, 0x0060, {0x0131, 0x0040}, {0x0131, 0x0060});
                       dos.psp(0x0060, 0x0060, 0);
                       dos.pspHandlers(0x0131, {0x0151, 0x0040}, {0x0151, 0x0060});
                   },
                   0x0141, 0x0121},
        LocateCase{"the program's parent is the kernel's PSP: two shells look primary",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0060, {0x0151, 0x0040}, {0x0151, 0x0060});
                       dos.psp(0x0060, 0x0060, 0);
                   },
                   0, 0x0121},
        LocateCase{"the program's parent is gone, its block free: cannot tell",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0161, {0x0151, 0x0040}, {0x0151, 0x0060});
                       dos.setMcbOwner(0x0160, kFreeOwner);
                   },
                   0, 0x0121},
        LocateCase{"programs that name each other as parent: cannot tell",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0161, {0x0151, 0x0040}, {0x0151, 0x0060});
                       dos.setPspParent(0x0161, 0x0151);
                   },
                   0, 0x0121},
        LocateCase{"one handler leads to a chain that loops: cannot tell",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0161, {0x0151, 0x0040}, {0x0131, 0x0050});
                       dos.setPspParent(0x0161, 0x0151);
                   },
                   0, 0x0121},
        LocateCase{"the program in one shell, the other handler in another: cannot tell",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0131, {0x0151, 0x0040}, {0x0181, 0x0068});
                       dos.psp(0x0181, 0x0181, 0);
                       dos.mcb(0x0180, 'M', 0x0181, 0xF);
                       dos.mcb(0x0190, 'Z', kFreeOwner, 0xF);
                   },
                   0, 0x0121},
        LocateCase{"a resident program hooked both at the primary's prompt",
                   [](SimDos& dos) {
                       // Started by the primary; the secondary started after it.
                       shellOut(dos, 0x0131, {0x0151, 0x0040}, {0x0151, 0x0060});
                       dos.pspHandlers(0x0131, {0x0060, 0x0100}, {0x0060, 0x0200});
                   },
                   0x0141, 0x0121}), CaseName());

// Upper memory behind conventional memory: the list of lists names at 66h
// the MCB that leads into it, and with the UMB link off conventional
// memory ends in a Z block right in front of it. Conventional memory here:
// the system block at 0100h, the program at 0110h, run from the shell in
// upper memory, then the Z block at 0120h up to 0400h; upper memory: 0400h
// owned by the system up to 0800h, then the shell (PSP 0801h, environment
// 0811h).
void upperMemory(SimDos& dos, uint8_t endOfConventional, Segment named)
{
    chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {endOfConventional, kFreeOwner, 0x02DF}});
    dos.mcb(0x0400, 'M', 0x0008, 0x03FF);
    dos.mcb(0x0800, 'M', 0x0801, 0xF);
    dos.mcb(0x0810, 'Z', 0x0801, 0xF);
    dos.psp(0x0801, 0x0801, 0x0811);
    dos.setUpperLinkMcb(named);
    runs(dos, 0x0111, 0x0801);
}

INSTANTIATE_TEST_SUITE_P(
    UpperMemory, Locators,
    testing::Values(
        LocateCase{"the link off: the walk goes on behind the Z block",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0x0400); }, 0x0811, 0x0811},
        LocateCase{"the link on: the chain leads there by itself",
                   [](SimDos& dos) { upperMemory(dos, 'M', 0x0400); }, 0x0811, 0x0811},
        LocateCase{"no upper memory named (FFFFh): the shell is in no block",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0xFFFF); }, 0, 0x0811},
        LocateCase{"no upper memory named (0, a shorter list of lists)",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0x0000); }, 0, 0x0811},
        LocateCase{"the named MCB does not follow the end of the chain",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0x0800); }, 0, 0x0811},
        LocateCase{"the Z block ends a paragraph past the named MCB",
                   [](SimDos& dos) {
                       upperMemory(dos, 'Z', 0x0400);
                       dos.setMcbParagraphs(0x0120, 0x02E0);
                   },
                   0, 0x0811},
        LocateCase{"a secondary low, the primary where the walk cannot reach",
                   [](SimDos& dos) {
                       // The program runs in a shell at 0121h, started from
                       // the primary in upper memory; conventional memory
                       // ends at 0401h.
                       upperMemory(dos, 'Z', 0x0400);
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0121, 0xF},
                                   {'M', 0x0121, 0xF}, {'Z', kFreeOwner, 0x02C0}});
                       dos.psp(0x0121, 0x0121, 0x0131);
                       dos.pspHandlers(0x0121, {0x0801, 0x0050}, {0x0801, 0x0068});
                       runs(dos, 0x0111, 0x0121);
                   },
                   0, 0x0131},
        LocateCase{"the link off, marked on the named MCB itself",
                   [](SimDos& dos) {
                       upperMemory(dos, 'M', 0x0400);
                       dos.setMcbSignature(0x0400, 'Z');
                   },
                   0x0811, 0x0811},
        LocateCase{"a Z on the named MCB whose size wraps to the first MCB",
                   [](SimDos& dos) {
                       upperMemory(dos, 'M', 0x0400);
                       dos.mcb(0x0400, 'Z', 0x0008, 0xFCFF);  // 0400h + FCFFh + 1 = 0100h
                   },
                   0, 0x0811},
        LocateCase{"no MCB where the list of lists says",
                   [](SimDos& dos) {
                       upperMemory(dos, 'Z', 0x0400);
                       dos.setMcbSignature(0x0400, 0x00);  // unused memory reads 00h
                   },
                   0, 0x0811},
        LocateCase{"a Z block elsewhere is the end",
                   [](SimDos& dos) {
                       upperMemory(dos, 'Z', 0x0400);
                       dos.setMcbSignature(0x0100, 'Z');
                   },
                   0, 0x0811},
        LocateCase{"a damaged end of conventional memory is no way there",
                   [](SimDos& dos) { upperMemory(dos, 'X', 0x0400); }, 0, 0x0811},
        LocateCase{"a shell popped up by a program loaded before any shell",
                   [](SimDos& dos) {
                       // The program runs in a shell at 0131h that the
                       // resident program at 0121h started; its parent is
                       // the kernel's PSP, and it hooked both handlers.
                       upperMemory(dos, 'Z', 0x0400);
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0121, 0xF},
                                   {'M', 0x0131, 0xF}, {'M', 0x0131, 0xF}, {'Z', kFreeOwner, 0x02AF}});
                       dos.psp(0x0121, 0x0060, 0);
                       dos.psp(0x0131, 0x0131, 0x0141);
                       dos.pspHandlers(0x0131, {0x0121, 0x0050}, {0x0121, 0x0068});
                       dos.pspHandlers(0x0801, {0x0121, 0x0050}, {0x0121, 0x0068});
                       runs(dos, 0x0111, 0x0131);
                   },
                   0, 0x0141}), CaseName());

// DOSBox keeps its primary shell's PSP block and environment in front of
// the first MCB that the list of lists names: at 007Fh and 0092h here, a
// chain that leads to the first MCB at 0100h. Then the system block, a
// secondary shell (PSP 0111h, environment 0121h) and the program.
void inFrontOfTheArena(SimDos& dos, Segment secondaryParent, uint16_t envParagraphs = 0x6D)
{
    dos.mcb(0x007F, 'M', 0x0080, 0x12);
    dos.mcb(0x0092, 'M', 0x0080, envParagraphs);
    dos.psp(0x0080, 0x0080, 0x0093);
    chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0131, 0xF},
                {'Z', 0x0000, 0xF}});
    dos.psp(0x0111, secondaryParent, 0x0121);
    runs(dos, 0x0131, 0x0111);
}

INSTANTIATE_TEST_SUITE_P(
    InFrontOfTheArena, Locators,
    testing::Values(
        LocateCase{"a secondary that names the primary in front of the first MCB",
                   [](SimDos& dos) { inFrontOfTheArena(dos, 0x0080); }, 0x0093, 0x0121},
        LocateCase{"a secondary that names itself, its handlers in the primary",
                   [](SimDos& dos) {
                       inFrontOfTheArena(dos, 0x0111);
                       dos.pspHandlers(0x0111, {0x0080, 0x0000}, {0x0080, 0x0110});
                   },
                   0x0093, 0x0121},
        LocateCase{"blocks in front that do not lead to the first MCB",
                   [](SimDos& dos) { inFrontOfTheArena(dos, 0x0080, 0x44); }, 0, 0x0121},
        LocateCase{"a secondary that names itself, the blocks in front lead nowhere",
                   [](SimDos& dos) {
                       inFrontOfTheArena(dos, 0x0111, 0x44);
                       dos.pspHandlers(0x0111, {0x0080, 0x0000}, {0x0080, 0x0110});
                   },
                   0, 0x0121},
        LocateCase{"the primary in front records no environment",
                   [](SimDos& dos) {
                       inFrontOfTheArena(dos, 0x0080);
                       dos.setPspEnvironment(0x0080, 0);
                   },
                   0x0093, 0x0121},
        LocateCase{"a cycle in the parent chain ends the search",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0121, 0xF},
                                   {'M', 0x0131, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0121, 0x0B00);
                       dos.psp(0x0121, 0x0111, 0x0A00);
                       runs(dos, 0x0131, 0x0111);
                   },
                   0, 0},
        LocateCase{"a chain that ends in 0 finds nothing",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0121, 0xF},
                                   {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0, 0x0B00);
                       runs(dos, 0x0121, 0x0111);
                   },
                   0, 0}), CaseName());

TEST(Locators, NeverTouchTheInterruptTable)
{
    SimDos dos;
    Arena a = buildSecondaryArena(dos, {"PATH=C:\\DOS"}, {"PATH=C:\\DOS"});
    EXPECT_EQ(rootEnvSegment(), a.rootEnv);
    EXPECT_EQ(parentEnvSegment(), a.parentEnv);
    EXPECT_TRUE(dos.writes.empty());
    for (const MemoryAccess& r : dos.reads)
        EXPECT_GE(r.address, 0x400u) << std::hex << r.address;
}

// Every arena measured on a real DOS, the program run from the primary
// shell and from a secondary one.
class MeasuredLayouts : public testing::TestWithParam<LayoutRun> {};

TEST_P(MeasuredLayouts, RootIsThePrimaryShellsParentTheRunningShells)
{
    const Layout& layout = layoutOf(GetParam());
    bool secondary = std::get<1>(GetParam());
    SimDos dos;
    Arena a = buildLayout(dos, layout, secondary);
    ASSERT_EQ(a.parentEnv == a.rootEnv, !secondary);
    EXPECT_EQ(parentEnvSegment(), a.parentEnv);
    if (rootHidden(GetParam())) {
        // No block, and the save of what was opened writes nothing.
        EXPECT_EQ(rootEnvSegment(), 0);
        RootEnvBlock root;
        EXPECT_FALSE(root.usable());
        root.save();
        EXPECT_TRUE(dos.writes.empty());
        return;
    }
    EXPECT_EQ(rootEnvSegment(), a.rootEnv);

    dos.clearLog();
    RootEnvBlock root;
    ParentEnvBlock parent;
    // Finding and loading asked DOS for its list of lists once, and for
    // nothing else.
    EXPECT_EQ(dos.dosCalls, (std::vector<uint16_t>{0x5200}));
    EXPECT_EQ(root.segment, a.rootEnv);
    EXPECT_EQ(root.size, a.rootBytes);
    EXPECT_EQ(parent.segment, a.parentEnv);
    EXPECT_EQ(parent.size, a.parentBytes);
    EXPECT_STREQ(root.find("PATH"), "PATH=C:\\FIRST");
    EXPECT_TRUE(dos.writes.empty());

    // A run's save writes the primary's block and nothing else.
    ASSERT_NE(root.set("ROOT=1"), 0);
    root.save();
    EXPECT_FALSE(dos.writes.empty());
    EXPECT_TRUE(dos.wroteOnlyInside(a.rootEnv, a.rootBytes));
}

INSTANTIATE_LAYOUT_RUNS(MeasuredLayouts);

}  // namespace
