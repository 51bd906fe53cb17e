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

struct Block {
    uint8_t signature;
    Segment owner;
    uint16_t paragraphs;
};

// Lays blocks out one after the other from 0100h on; returns their MCBs.
std::vector<Segment> chain(SimDos& dos, const std::vector<Block>& blocks)
{
    std::vector<Segment> mcbs;
    Segment m = 0x0100;
    for (const Block& b : blocks) {
        dos.mcb(m, b.signature, b.owner, b.paragraphs);
        mcbs.push_back(m);
        m = (Segment)(m + b.paragraphs + 1);
    }
    dos.setFirstArena(0x0100);
    return mcbs;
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

// Blocks of 0Fh paragraphs at 0100h, 0110h, 0120h, ...; the PSP of block i
// is at its MCB + 1. The program runs in the last block; its parent is
// the given PSP.
const Segment kProgram = 0x0500;

INSTANTIATE_TEST_SUITE_P(
    Chains, Locators,
    testing::Values(
        LocateCase{"the first block in chain order after the first one decides",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0101, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0121, 0xF},
                                   {'M', 0x0131, 0xF}, {'M', 0x0131, 0xF}, {'M', 0x0121, 0xF},
                                   {'Z', 0x0000, 0xF}});
                       dos.psp(0x0101, 0x0101, 0x0161);  // never tested: the first block
                       dos.psp(0x0111, 0x0101, 0x0161);
                       dos.psp(0x0121, 0x0101, 0x0151);
                       dos.psp(0x0131, 0x0131, 0x0141);
                       dos.psp(kProgram, 0x0121, 0x7500);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0141, 0x0151},
        LocateCase{"the shell's block is the last one and records its environment",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0121, 0xF}, {'Z', 0x0121, 0xF}});
                       dos.psp(0x0121, 0x0121, 0x0111);
                       dos.psp(kProgram, 0x0121, 0x7500);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0111, 0x0111},
        LocateCase{"the PSP is read at the owner, not behind the first block it owns",
                   [](SimDos& dos) {
                       // A small block of the shell in front of its PSP block.
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0121, 0xF}, {'M', 0x0121, 0xF},
                                   {'M', 0x0121, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0141);  // no PSP: what a wrong reading finds
                       dos.psp(0x0121, 0x0121, 0x0131);
                       dos.psp(kProgram, 0x0121, 0x7500);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0131, 0x0131},
        LocateCase{"a damaged signature is tested, what lies behind it never",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'X', 0x0121, 0xF},
                                   {'M', 0x0131, 0xF}, {'Z', 0x0131, 0xF}});
                       dos.psp(0x0111, 0x0121, 0x6100);
                       dos.psp(0x0121, 0x0111, 0x6200);
                       dos.psp(0x0131, 0x0131, 0x0141);  // behind the damage
                       dos.setCurrentPsp(0);
                   },
                   0, 0},
        LocateCase{"a damaged signature on the shell's own block still finds it",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'X', 0x0111, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x6100);
                       dos.mcb(0x60FF, 'Z', 0x0111, 0x10);
                       dos.setCurrentPsp(0x0111);
                   },
                   0x6100, 0x6100},
        LocateCase{"no environment recorded: the block after the shell's own",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                   {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0111, 0);
                       dos.psp(kProgram, 0x0111, 0);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0121, 0x0121},
        LocateCase{"no environment recorded and the shell's block is the last one",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'Z', 0x0111, 0xF}});
                       dos.psp(0x0111, 0x0111, 0);
                       dos.setCurrentPsp(0x0111);
                   },
                   0, 0},
        LocateCase{"a free block is no shell, though segment 0 reads as self-parented",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', kFreeOwner, 0xF}, {'Z', 0x0121, 0xF}});
                       dos.psp(0x0121, 0x0121, 0x6200);
                       dos.mcb(0x61FF, 'Z', 0x0121, 0x10);
                       dos.setCurrentPsp(0);
                   },
                   0x6200, 0},
        LocateCase{"sizes that wrap past FFFFh back to the first block end the walk",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xFFEF}});
                       dos.psp(0x0111, 0x0121, 0x6100);
                       dos.setCurrentPsp(0);
                   },
                   0, 0},
        LocateCase{"a parent field of 0 finds no parent",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'Z', 0x0111, 0xF}});
                       dos.psp(0x0111, 0, 0x6100);
                       dos.mcb(0x60FF, 'Z', 0x0111, 0x10);
                       dos.setCurrentPsp(0x0111);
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
                                   {'Z', kFreeOwner, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0121);
                       dos.psp(kProgram, 0x0111, 0x7500);
                       dos.setCurrentPsp(kProgram);
                   },
                   0, 0},
        LocateCase{"the parent's field names the program's own block",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                   {'M', 0x0131, 0xF}, {'Z', kProgram, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0121);
                       dos.psp(0x0131, 0x0111, 0x0141);  // stale: the program's copy
                       dos.psp(kProgram, 0x0131, 0x0141);
                       dos.setCurrentPsp(kProgram);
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
                   0, 0},
        LocateCase{"the arena's shell fails, the one its parents lead to is taken",
                   [](SimDos& dos) {
                       dos.psp(0x0080, 0x0080, 0x0093);
                       dos.mcb(0x0092, 'M', 0x0080, 0x44);
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'Z', kFreeOwner, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x0121);  // its environment was freed
                       dos.psp(kProgram, 0x0080, 0x7500);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0093, 0x0093}), CaseName());

// A shell that names itself may still have been started from another: the
// handlers DOS recorded at its start lead up to the primary. Blocks: 0100h
// system, then shell B (PSP 0111h, environment 0121h), shell A (0131h,
// 0141h), and what the row adds; B's handlers point into A's block.
void twoShells(SimDos& dos, const std::vector<Block>& more = {})
{
    std::vector<Block> blocks = {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                 {'M', 0x0131, 0xF}, {'M', 0x0131, 0xF}};
    blocks.insert(blocks.end(), more.begin(), more.end());
    blocks.push_back({'Z', kFreeOwner, 0xF});
    chain(dos, blocks);
    dos.psp(0x0131, 0x0131, 0x0141);
    dos.pspHandlers(0x0131, {0x0060, 0x0100}, {0x0060, 0x0200});  // in the kernel
    dos.psp(0x0111, 0x0111, 0x0121);
    dos.pspHandlers(0x0111, {0x0131, 0x0050}, {0x0131, 0x0068});
    dos.psp(kProgram, 0x0111, 0x7500);
    dos.setCurrentPsp(kProgram);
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
        LocateCase{"handlers in a resident program's block: that is no shell",
                   [](SimDos& dos) {
                       twoShells(dos, {{'M', 0x0151, 0xF}});
                       dos.psp(0x0151, 0x0131, 0);
                       dos.pspHandlers(0x0131, {0x0151, 0x0100}, {0x0151, 0x0040});
                   },
                   0x0141, 0x0121},
        LocateCase{"handlers in a system block: its owner 0008h is no PSP",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.pspHandlers(0x0111, {0x0100, 0x0050}, {0x0100, 0x0068});
                   },
                   0x0121, 0x0121},
        LocateCase{"handlers in the shell's own block: it is the primary",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.pspHandlers(0x0111, {0x0111, 0x0050}, {0x0111, 0x0068});
                   },
                   0x0121, 0x0121},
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
        LocateCase{"handlers past a damaged block lead nowhere",
                   [](SimDos& dos) {
                       twoShells(dos);
                       dos.setMcbSignature(0x0120, 'X');  // loading refuses this block
                   },
                   0x0121, 0x0121}), CaseName());

// A program that starts a shell (a file manager's DOS shell) installs its
// own handlers first: they lead into its block, and its parents lead on to
// the shell it runs in. Blocks as in twoShells; programs at 0151h and
// 0161h, one block each, behind shell A.
void shellOut(SimDos& dos, Segment parent, FarPointer onBreak, FarPointer onError)
{
    twoShells(dos, {{'M', 0x0151, 0xF}, {'M', 0x0161, 0xF}});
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
        LocateCase{"the program's parent is the kernel's PSP, in no block: no other shell",
                   [](SimDos& dos) { shellOut(dos, 0x0060, {0x0151, 0x0040}, {0x0151, 0x0060}); },
                   0x0121, 0x0121},
        LocateCase{"the program's parent is gone, its block free: no other shell",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0161, {0x0151, 0x0040}, {0x0151, 0x0060});
                       dos.setMcbOwner(0x0160, kFreeOwner);
                   },
                   0x0121, 0x0121},
        LocateCase{"programs that name each other as parent lead nowhere",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0161, {0x0151, 0x0040}, {0x0151, 0x0060});
                       dos.setPspParent(0x0161, 0x0151);
                   },
                   0x0121, 0x0121},
        LocateCase{"the program in one shell, the other handler in another: cannot tell",
                   [](SimDos& dos) {
                       shellOut(dos, 0x0131, {0x0151, 0x0040}, {0x0171, 0x0068});
                       dos.mcb(0x0180, 'Z', kFreeOwner, 0xF);
                       dos.psp(0x0171, 0x0171, 0);
                       dos.mcb(0x0170, 'M', 0x0171, 0xF);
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
// the system block at 0100h, the program at 0110h (its parent the shell,
// which is not on the parent chain's way: parent field 0 leads nowhere),
// then the Z block at 0120h up to 0400h; upper memory: 0400h owned by the
// system up to 0800h, then the shell (PSP 0801h, environment 0811h).
void upperMemory(SimDos& dos, uint8_t endOfConventional, Segment named)
{
    chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {endOfConventional, kFreeOwner, 0x02DF}});
    dos.psp(0x0111, 0, 0x7500);
    dos.mcb(0x0400, 'M', 0x0008, 0x03FF);
    dos.mcb(0x0800, 'M', 0x0801, 0xF);
    dos.mcb(0x0810, 'Z', 0x0801, 0xF);
    dos.psp(0x0801, 0x0801, 0x0811);
    dos.setUpperArena(named);
    dos.setCurrentPsp(0x0111);
}

INSTANTIATE_TEST_SUITE_P(
    UpperMemory, Locators,
    testing::Values(
        LocateCase{"the link off: the walk goes on behind the Z block",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0x0400); }, 0x0811, 0},
        LocateCase{"the link on: the chain leads there by itself",
                   [](SimDos& dos) { upperMemory(dos, 'M', 0x0400); }, 0x0811, 0},
        LocateCase{"no upper memory named (FFFFh)",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0xFFFF); }, 0, 0},
        LocateCase{"no upper memory named (0, a shorter list of lists)",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0x0000); }, 0, 0},
        LocateCase{"the named MCB does not follow the end of the chain",
                   [](SimDos& dos) { upperMemory(dos, 'Z', 0x0800); }, 0, 0},
        LocateCase{"the link off, marked on the named MCB itself",
                   [](SimDos& dos) {
                       upperMemory(dos, 'M', 0x0400);
                       dos.setMcbSignature(0x0400, 'Z');
                   },
                   0x0811, 0},
        LocateCase{"no MCB where the list of lists says",
                   [](SimDos& dos) {
                       upperMemory(dos, 'Z', 0x0400);
                       dos.setMcbSignature(0x0400, 0x00);  // unused memory reads 00h
                   },
                   0, 0},
        LocateCase{"a Z block elsewhere is the end",
                   [](SimDos& dos) {
                       upperMemory(dos, 'Z', 0x0400);
                       dos.setMcbSignature(0x0100, 'Z');
                   },
                   0, 0},
        LocateCase{"a damaged end of conventional memory is no way there",
                   [](SimDos& dos) { upperMemory(dos, 'X', 0x0400); }, 0, 0}), CaseName());

// The second way, for shells the arena does not show: up the parent chain.
INSTANTIATE_TEST_SUITE_P(
    ParentChain, Locators,
    testing::Values(
        LocateCase{"the shell lies in front of the first MCB",
                   [](SimDos& dos) {
                       dos.psp(0x0080, 0x0080, 0x0093);
                       dos.mcb(0x0092, 'M', 0x0080, 0x44);
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'M', 0x0111, 0xF},
                                   {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0080, 0x0121);  // a secondary shell
                       dos.psp(kProgram, 0x0111, 0x0A00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0093, 0x0121},
        LocateCase{"a cycle in the parent chain ends the search",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0300, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0300, 0x0400, 0x0111);
                       dos.psp(0x0400, 0x0300, 0x0A00);
                       dos.psp(kProgram, 0x0300, 0x0B00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0, 0x0111},
        LocateCase{"a chain that ends in 0 finds nothing",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0300, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0300, 0, 0x0111);
                       dos.psp(kProgram, 0x0300, 0x0B00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0, 0x0111},
        LocateCase{"the shell found by its parents records no environment",
                   [](SimDos& dos) {
                       // In front of the first MCB, its block and then its environment.
                       dos.psp(0x0080, 0x0080, 0);
                       dos.mcb(0x007F, 'M', 0x0080, 0x12);
                       dos.mcb(0x0092, 'M', 0x0080, 0x44);
                       chain(dos, {{'M', 0x0008, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(kProgram, 0x0080, 0x0B00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0093, 0x0093}), CaseName());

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

    RootEnvBlock root;
    ParentEnvBlock parent;
    // Finding and loading asked DOS for its list of lists and nothing else.
    EXPECT_FALSE(dos.dosCalls.empty());
    for (uint16_t call : dos.dosCalls)
        EXPECT_EQ(call, 0x5200) << std::hex << call;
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
