#include "envaccess/locate.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <functional>
#include <vector>

#include "simdos/arena.h"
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
                                   {'M', 0x0131, 0xF}, {'Z', 0x0141, 0xF}});
                       dos.psp(0x0101, 0x0101, 0x7000);  // never tested: the first block
                       dos.psp(0x0111, 0x0101, 0x7100);
                       dos.psp(0x0121, 0x0101, 0x7200);
                       dos.psp(0x0131, 0x0131, 0x7300);
                       dos.psp(kProgram, 0x0121, 0x7500);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x7300, 0x7200},
        LocateCase{"the shell's block is the last one and records its environment",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'Z', 0x0121, 0xF}});
                       dos.psp(0x0121, 0x0121, 0x6000);
                       dos.psp(0x0111, 0x0121, 0x6100);
                       dos.setCurrentPsp(0x0111);
                   },
                   0x6000, 0x6000},
        LocateCase{"a damaged signature is tested, what lies behind it never",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'X', 0x0121, 0xF},
                                   {'Z', 0x0131, 0xF}});
                       dos.psp(0x0111, 0x0121, 0x6100);
                       dos.psp(0x0121, 0x0111, 0x6200);
                       dos.psp(0x0131, 0x0131, 0x6300);  // behind the damage
                       dos.setCurrentPsp(0);
                   },
                   0, 0},
        LocateCase{"a damaged signature on the shell's own block still finds it",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'X', 0x0111, 0xF}});
                       dos.psp(0x0111, 0x0111, 0x6100);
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
                       dos.setCurrentPsp(0x0111);
                   },
                   0, 0}), CaseName());

// The second way, for shells the arena does not show: up the parent chain.
INSTANTIATE_TEST_SUITE_P(
    ParentChain, Locators,
    testing::Values(
        LocateCase{"the shell lies in front of the first MCB",
                   [](SimDos& dos) {
                       dos.psp(0x0080, 0x0080, 0x0093);
                       dos.mcb(0x0092, 'M', 0x0080, 0x44);
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0111, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0080, 0x0900);  // a secondary shell
                       dos.psp(kProgram, 0x0111, 0x0A00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0093, 0x0900},
        LocateCase{"a cycle in the parent chain ends the search",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0300, 0x0400, 0x0900);
                       dos.psp(0x0400, 0x0300, 0x0A00);
                       dos.psp(kProgram, 0x0300, 0x0B00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0, 0x0900},
        LocateCase{"a chain that ends in 0 finds nothing",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'Z', 0x0000, 0xF}});
                       dos.psp(0x0300, 0, 0x0900);
                       dos.psp(kProgram, 0x0300, 0x0B00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0, 0x0900},
        LocateCase{"the shell found by its parents records no environment",
                   [](SimDos& dos) {
                       chain(dos, {{'M', 0x0008, 0xF}, {'M', 0x0000, 0xF}, {'M', 0x0000, 0xF},
                                   {'Z', 0x0000, 0xF}});
                       dos.psp(0x0111, 0x0111, 0);  // owner field free: the arena misses it
                       dos.psp(kProgram, 0x0111, 0x0B00);
                       dos.setCurrentPsp(kProgram);
                   },
                   0x0121, 0x0121}), CaseName());

TEST(Locators, NeverTouchTheInterruptTable)
{
    SimDos dos;
    ArenaSpec spec;
    spec.root = {"PATH=C:\\DOS"};
    spec.secondary = true;
    spec.parent = {"PATH=C:\\DOS"};
    Arena a = buildArena(dos, spec);
    EXPECT_EQ(rootEnvSegment(), a.rootEnv);
    EXPECT_EQ(parentEnvSegment(), a.parentEnv);
    EXPECT_TRUE(dos.writes.empty());
    for (const MemoryAccess& r : dos.reads)
        EXPECT_GE(r.address, 0x400u) << std::hex << r.address;
}

}  // namespace
