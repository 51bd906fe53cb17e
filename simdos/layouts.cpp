#include "simdos/layouts.h"

#include <algorithm>
#include <cctype>

namespace {

const uint8_t M = SimDos::kMore;
const uint8_t Z = SimDos::kLast;
const Segment kSystem = 0x0008;
const Segment kFree = 0x0000;
// The copy of its parent's environment that DOS gives a new program.
const uint16_t kCopyParagraphs = 5;
// What the list of lists holds at 66h on a DOS version with no upper memory.
const Segment kNoUpperMemory = 0xFFFF;
// The block of a program that starts a shell, and its handlers' offsets
// (assumed).
const uint16_t kShellOutParagraphs = 0x0400;
const uint16_t kShellOutOnBreak = 0x0210;
const uint16_t kShellOutOnError = 0x0230;

// Where a value was not measured it is marked "assumed": the rule under
// test does not depend on it.

Layout dosbox074()
{
    Layout l;
    l.name = "DOSBox 0.74";
    l.firstMcb = 0x016F;
    l.blocks = {// The shell's PSP block and environment, in front of the chain.
                {0x0117, M, 0x0118, 0x0012},
                {0x012A, M, 0x0118, 0x0044},
                // The chain INT 21h 52h names.
                {0x016F, M, kSystem, 0x0001},
                {0x0171, M, kFree, 0x0004},
                {0x0176, M, 0x0040, 0x0010},
                {0x0187, M, kSystem, 0x0009},  // owner assumed
                // Upper memory, the UMB link off after boot.
                {0x9FFF, M, kSystem, 0x3000},
                {0xD000, Z, kFree, 0x0FFF}};
    l.rootPsp = 0x0118;
    l.rootEnv = 0x012B;
    l.rootParagraphs = 0x0044;
    // In the shell's own block, in front of the chain.
    l.rootHandlers = {{0x0118, 0x0000}, {0x0118, 0x0110}};
    l.loadAt = 0x0191;
    l.top = 0x9FFF;
    l.upperLinkMcb = 0x9FFF;
    // The secondary shell names the primary; its environment 144 bytes.
    // It records the primary's handlers.
    l.shellParagraphs = 0x0040;
    l.shellEnvParagraphs = 0x0009;
    l.shellHandlers = l.rootHandlers;
    return l;
}

Layout freedos2040()
{
    Layout l;
    l.name = "FreeDOS 2040 + FreeCOM 0.82pl3";
    l.firstMcb = 0x0270;
    l.blocks = {{0x0270, M, kSystem, 0x0D77},  // system blocks up to 0FE8h, as one
                {0x0FE8, M, kFree, 0x0006},
                {0x0FEF, M, 0x0FF0, 0x137F},
                // The shell moves its environment to the top of memory.
                {0x9F9F, Z, 0x0FF0, 0x0020}};
    l.rootPsp = 0x0FF0;
    l.rootEnv = 0x9FA0;
    l.rootParagraphs = 0x0020;
    // The primary's handlers lie in the kernel, below the first MCB.
    l.rootHandlers = {{0x00D8, 0x118A}, {0x00D8, 0x1271}};
    l.loadAt = 0x236F;
    l.top = 0x9F9F;
    l.upperLinkMcb = kNoUpperMemory;
    // A secondary shell names itself; its handlers lie in the primary's
    // block (offsets assumed like those measured with the shell high).
    l.shellParagraphs = 0x137F;  // assumed like the first
    l.shellEnvParagraphs = 0x0020;
    l.shellNamesItself = true;
    l.shellHandlers = {{0x1000, 0x0678}, {0x1000, 0x0247}};
    return l;
}

// FreeDOS as it installs itself: DOS=UMB, HimemX and Jemm386 NOEMS,
// SHELLHIGH=. The primary shell and its environment lie in upper memory,
// which the arena reaches only with the UMB link on, off after boot; a
// COMMAND /C lies low, its environment in upper memory.
Layout freedos2040ShellHigh()
{
    Layout l;
    l.name = "FreeDOS 2040, shell in upper memory";
    l.firstMcb = 0x0270;
    l.blocks = {{0x0270, M, kSystem, 0x0165},  // system blocks up to 03D6h, as one (assumed)
                // "SC": the end of conventional memory, leading to upper memory.
                {0x9FBF, M, kSystem, 0x2D48},
                {0xCD08, M, kSystem, 0x0006},  // assumed
                {0xCD0F, M, 0xCD10, 0x00BA},   // the shell's PSP block, size assumed
                {0xCDCA, M, kFree, 0x19DC},
                {0xE7A7, M, kFree, 0x0013},    // a secondary's environment goes here; size assumed
                {0xE7BB, M, 0xCD10, 0x0044},   // the shell's environment, /E:1088
                {0xE800, Z, kFree, 0x07FF}};   // assumed
    l.rootPsp = 0xCD10;
    l.rootEnv = 0xE7BC;
    l.rootParagraphs = 0x0044;
    l.rootHandlers = {{0x00D8, 0x118A}, {0x00D8, 0x1271}};
    l.loadAt = 0x03D6;
    l.top = 0x9FBF;
    l.upperLinkMcb = 0x9FBF;
    l.shellParagraphs = 0x137F;  // assumed
    l.shellEnvParagraphs = 0x0013;
    l.shellNamesItself = true;
    l.shellHandlers = {{0xCD20, 0x0678}, {0xCD20, 0x0247}};
    l.shellEnvMcb = 0xE7A7;
    return l;
}

// LH COMMAND /C: the secondary shell in upper memory above the primary,
// and the link on, as LH leaves it.
Layout freedos2040ShellHighLhSecondary()
{
    Layout l = freedos2040ShellHigh();
    l.name = "FreeDOS 2040, shell in upper memory, LH COMMAND /C";
    l.umbLinked = true;
    l.shellParagraphs = 0x0C00;  // assumed: what upper memory holds
    l.shellHandlers = {{0xCD20, 0x023B}, {0xCD20, 0x0247}};
    l.shellLoadAt = 0xCDCA;
    return l;
}

// FreeCOM's LH leaves the link on after the program it loaded.
Layout freedos2040ShellHighLinked()
{
    Layout l = freedos2040ShellHigh();
    l.name = "FreeDOS 2040, shell in upper memory, UMB link left on";
    l.umbLinked = true;
    return l;
}

// A resident program loaded with INSTALL= hooked INT 23h and 24h before the
// shell started: the primary's handlers point into its block. Its parent is
// the kernel's PSP, 0060h (measured with BRKHOOK.COM), no shell.
Layout freedos2040ShellHighResident()
{
    Layout l = freedos2040ShellHigh();
    l.name = "FreeDOS 2040, shell in upper memory, resident program on INT 23h/24h";
    l.blocks[0] = {0x0270, M, kSystem, 0x010F};
    l.blocks.insert(l.blocks.begin() + 1, {0x0380, M, 0x0381, 0x0055});
    l.programs = {{0x0381, 0x0060}};
    l.rootHandlers = {{0x0381, 0x0105}, {0x0381, 0x0160}};  // offsets assumed
    return l;
}

// A resident program started at the primary's prompt hooked INT 23h and
// 24h, under a shell that does not put its own handlers back before the
// next command (FreeCOM does): a COMMAND /C then records the resident
// program's handlers, and its parent is the primary.
Layout freedos2040ShellHighResidentAtPrompt()
{
    Layout l = freedos2040ShellHigh();
    l.name = "FreeDOS 2040, shell in upper memory, resident program hooked at the prompt";
    l.blocks[0] = {0x0270, M, kSystem, 0x010F};
    l.blocks.insert(l.blocks.begin() + 1, {0x0380, M, 0x0381, 0x0055});
    l.programs = {{0x0381, l.rootPsp}};
    l.shellHandlers = {{0x0381, 0x0105}, {0x0381, 0x0160}};  // offsets assumed
    return l;
}

// Measured: the secondary's handlers point into the block of the program
// that started it, whose parent is the primary.
Layout withShellOut(Layout l, const char* name, ShellOut shellOut)
{
    l.name = name;
    l.shellOut = shellOut;
    return l;
}

// The program that starts the last shell runs itself in a secondary shell
// loaded high with LH, so the arena shows the last shell first: the climb
// leads from it through the program to the first secondary and then to the
// primary.
Layout freedos2040ShellHighShellOutFromLhSecondary()
{
    Layout l = withShellOut(freedos2040ShellHighLhSecondary(),
                            "FreeDOS 2040, shell in upper memory, program from LH COMMAND /C starts a shell",
                            ShellOut::BothHooked);
    l.shellOutFromSecondary = true;
    return l;
}

// Another shell as primary on FreeDOS 2040, 4DOS 7.50 (measured): every
// one of its shells names itself as its parent; the first block a shell
// owns is a stale copy of the environment it was given (6 paragraphs), in
// front of its PSP block, and its real environment is the one PSP:2Ch
// names; the primary's handlers lie in its own block, a secondary's in the
// block of the shell that started it. Segments and offsets assumed.
Layout freedos2040AnotherShell()
{
    Layout l;
    l.name = "FreeDOS 2040, another shell";
    l.firstMcb = 0x0270;
    l.blocks = {{0x0270, M, kSystem, 0x0D77},
                {0x0FE8, M, 0x0FF0, 0x0006},  // the stale copy
                {0x0FEF, M, 0x0FF0, 0x0300},
                {0x12F0, M, 0x0FF0, 0x0044}};
    l.rootPsp = 0x0FF0;
    l.rootEnv = 0x12F1;
    l.rootParagraphs = 0x0044;
    l.rootHandlers = {{0x1000, 0x0100}, {0x1000, 0x0120}};
    l.loadAt = 0x1335;
    l.top = 0xA000;
    l.upperLinkMcb = kNoUpperMemory;
    l.shellParagraphs = 0x0300;
    l.shellEnvParagraphs = 0x0020;
    l.shellNamesItself = true;
    l.shellHandlers = l.rootHandlers;
    return l;
}

// The same shell with its environment in upper memory, the UMB link off.
Layout freedos2040AnotherShellEnvironmentHigh()
{
    Layout l = freedos2040AnotherShell();
    l.name = "FreeDOS 2040, another shell, its environment in upper memory";
    l.blocks.pop_back();
    l.blocks.insert(l.blocks.end(), {{0x9FBF, M, kSystem, 0x2D48},
                              {0xCD08, M, kFree, 0x1AB2},
                              {0xE7BB, M, 0x0FF0, 0x0044},
                              {0xE800, Z, kFree, 0x07FF}});
    l.rootEnv = 0xE7BC;
    l.loadAt = 0x12F0;
    l.top = 0x9FBF;
    l.upperLinkMcb = 0x9FBF;
    return l;
}

Layout freedos2046()
{
    Layout l;
    l.name = "FreeDOS 2046 + FreeCOM 0.87";
    l.firstMcb = 0x0270;  // assumed
    l.blocks = {{0x0270, M, kSystem, 0x0E6F},
                {0x10E0, M, 0x10E1, 0x137F},  // size assumed
                {0x9EC3, M, 0x10E1, 0x0020},
                {0x9EE4, M, kFree, 0x00D0},
                {0x9FB5, Z, 0x10E1, 0x004A}};
    l.rootPsp = 0x10E1;
    l.rootEnv = 0x9EC4;
    l.rootParagraphs = 0x0020;
    l.rootHandlers = {{0x00D8, 0x118A}, {0x00D8, 0x1271}};  // in the kernel; values assumed
    l.loadAt = 0x2460;
    l.top = 0x9EC3;
    l.upperLinkMcb = kNoUpperMemory;
    l.shellParagraphs = 0x137F;
    l.shellEnvParagraphs = 0x0020;
    l.shellNamesItself = true;
    l.shellHandlers = {{0x10F1, 0x0678}, {0x10F1, 0x0247}};  // offsets assumed
    return l;
}

// FreeDOS 2046 as it installs itself, with HimemX and Jemm386 NOEMS: as
// 2040, the primary's PSP at CD13h, its handlers in the kernel, those it
// installs in its own block (the environment's blocks assumed like 2040's).
Layout freedos2046ShellHigh()
{
    Layout l = freedos2040ShellHigh();
    l.name = "FreeDOS 2046, shell in upper memory";
    l.firstMcb = 0x0286;
    l.blocks[0] = {0x0286, M, kSystem, 0x0162};
    l.blocks[2] = {0xCD08, M, kFree, 0x0009};
    l.blocks[3] = {0xCD12, M, 0xCD13, 0x0091};
    l.blocks[4] = {0xCDA4, M, kFree, 0x1A02};
    l.rootPsp = 0xCD13;
    l.rootHandlers = {{0x00DA, 0x12D3}, {0x00DA, 0x1386}};
    l.loadAt = 0x03E9;
    l.shellHandlers = {{0xCD13, 0x0642}, {0xCD23, 0x00C4}};
    for (LayoutBlock& b : l.blocks)
        if (b.owner == 0xCD10)
            b.owner = 0xCD13;
    return l;
}

Layout msdos400()
{
    Layout l;
    l.name = "MS-DOS 4.00";
    l.firstMcb = 0x0B66;
    l.blocks = {{0x0B66, M, kSystem, 0x03D0},
                {0x0F37, M, 0x0F38, 0x0164},
                {0x109C, M, 0x0F38, 0x0003},
                {0x10A0, M, 0x0F38, 0x0020}};
    l.rootPsp = 0x0F38;
    l.rootEnv = 0x10A1;
    l.rootParagraphs = 0x0020;
    // The primary's handlers lie in its own block; a secondary shell names
    // itself and inherits them.
    l.rootHandlers = {{0x0F38, 0x0156}, {0x0F38, 0x05BF}};
    l.loadAt = 0x10C1;
    l.top = 0x9FC0;
    // Its list of lists ends before 66h; the word there reads 0.
    l.upperLinkMcb = 0x0000;
    // A secondary shell's environment is 160 bytes, however little it holds.
    l.shellParagraphs = 0x0164;
    l.shellEnvParagraphs = 0x000A;
    l.shellNamesItself = true;
    l.shellHandlers = l.rootHandlers;
    return l;
}

Layout enhancedDrDos()
{
    Layout l;
    l.name = "Enhanced DR-DOS";
    l.firstMcb = 0x010B;
    l.blocks = {{0x010B, M, kSystem, 0x0DF5},
                // A small block of the shell in front of its PSP block.
                {0x0F01, M, 0x0F06, 0x0003},
                {0x0F05, M, 0x0F06, 0x0228},
                {0x112E, M, 0x0F06, 0x0020},
                {0x114F, M, 0x0F06, 0x000B}};
    l.rootPsp = 0x0F06;
    l.rootEnv = 0x112F;
    l.rootParagraphs = 0x0020;
    l.rootHandlers = {{0x0F06, 0x1A2E}, {0x0F06, 0x1A40}};  // in its own block; offsets assumed
    l.loadAt = 0x115B;
    l.top = 0x9FC0;
    l.upperLinkMcb = kNoUpperMemory;
    l.shellParagraphs = 0x0228;
    l.shellEnvParagraphs = 0x0020;
    l.shellNamesItself = true;
    l.shellHandlers = l.rootHandlers;
    return l;
}

// Secondary shells of another make than the primary, started from the
// primary's batch file, the program run inside them (measured, the tests of
// othershell_test.py): each names itself as its parent, as a primary does,
// and records the handlers that the primary installed. Where the layout
// differs from its base as the tests meet it, the measured values replace
// the base's.

// MS-DOS 4.00's COMMAND.COM as a secondary shell, wherever it runs (on
// DOSBox, DOSBox-X and FreeDOS alike): the copy of the environment DOS gave
// it at mcb, `copy` paragraphs, stays its first block, stale; then its PSP
// block, its environment of 160 bytes and the block of the batch file it
// runs; the program it starts behind them.
MeasuredShell msdos4Shell(Segment mcb, uint16_t copy)
{
    const uint16_t kPspParagraphs = 0x0164;
    const uint16_t kEnvParagraphs = 0x000A;
    const uint16_t kBatchParagraphs = 0x0004;
    MeasuredShell shell;
    Segment pspMcb = (Segment)(mcb + 1 + copy);
    shell.psp = (Segment)(pspMcb + 1);
    Segment envMcb = (Segment)(shell.psp + kPspParagraphs);
    shell.env = (Segment)(envMcb + 1);
    Segment batchMcb = (Segment)(shell.env + kEnvParagraphs);
    shell.loadAt = (Segment)(batchMcb + 1 + kBatchParagraphs);
    shell.blocks = {{mcb, M, shell.psp, copy},
                    {pspMcb, M, shell.psp, kPspParagraphs},
                    {envMcb, M, shell.psp, kEnvParagraphs},
                    {batchMcb, M, shell.psp, kBatchParagraphs}};
    return shell;
}

// The layout l with a secondary shell of another make, as measured, that
// records `handlers`.
Layout withOtherShell(Layout l, const char* name, const MeasuredShell& shell, Handlers handlers)
{
    l.name = name;
    l.measuredShell = shell;
    l.shellNamesItself = true;
    l.shellHandlers = handlers;
    return l;
}

// DOSBox 0.74 as those tests meet it: a program started from the primary's
// batch file gets its copy of the environment at 0187h, and no block lies
// there before. The other shell's handlers lie in the primary's PSP block,
// in front of the chain that INT 21h 52h names: the walk never meets them.
Layout dosbox074FromBatch()
{
    Layout l = dosbox074();
    l.blocks.erase(std::find_if(l.blocks.begin(), l.blocks.end(),
                                [](const LayoutBlock& b) { return b.mcb == 0x0187; }));
    l.loadAt = 0x0187;
    return l;
}

// FreeCOM frees the copy it was given and moves its environment to the top
// of memory, here of upper memory; the program's copy took the freed block
// (here it goes in front of the program's block). Its PSP block is small:
// it swaps the rest to XMS.
Layout dosbox074FreeCom()
{
    MeasuredShell freecom = {{{0x0187, M, kFree, 0x000B},
                              {0x0193, M, 0x0194, 0x00B7},
                              {0xD000, M, kFree, 0x0F57},
                              {0xDF58, M, kFree, 0x0090},
                              {0xDFE9, Z, 0x0194, 0x0016}},
                             0x0194, 0xDFEA, 0x024B};
    Layout l = dosbox074FromBatch();
    return withOtherShell(l, "DOSBox 0.74, FreeCOM 0.82pl3 as secondary", freecom, l.rootHandlers);
}

Layout dosbox074MsDosShell()
{
    Layout l = dosbox074FromBatch();
    return withOtherShell(l, "DOSBox 0.74, MS-DOS 4.00's COMMAND.COM as secondary",
                          msdos4Shell(0x0187, 0x000B), l.rootHandlers);
}

// FreeCOM under MS-DOS 4.00 keeps its whole PSP block (no XMS to swap to)
// and moves its environment to the top of memory; the primary's batch file
// holds a block of its own in front.
Layout msdos400FreeCom()
{
    MeasuredShell freecom = {{{0x10C1, M, 0x0F38, 0x0004},
                              {0x10C6, M, kFree, 0x0005},
                              {0x10CC, M, 0x10CD, 0x137F},
                              {0x9FAB, Z, 0x10CD, 0x0014}},
                             0x10CD, 0x9FAC, 0x244C};
    Layout l = msdos400();
    return withOtherShell(l, "MS-DOS 4.00, FreeCOM 0.82pl3 as secondary", freecom, l.rootHandlers);
}

// FreeDOS with the shell high, VERSION=4.00 in CONFIG.SYS: the secondary
// lies low, and the handlers it records lie in FreeCOM's block in upper
// memory.
Layout freedos2040ShellHighMsDosShell()
{
    Layout l = freedos2040ShellHigh();
    l.blocks[0] = {0x0270, M, kSystem, 0x0162};
    l.loadAt = 0x03D3;
    return withOtherShell(l, "FreeDOS 2040, shell in upper memory, MS-DOS 4.00's COMMAND.COM as secondary",
                          msdos4Shell(0x03D3, 0x0009), l.shellHandlers);
}

Layout freedos2046ShellHighMsDosShell()
{
    Layout l = freedos2046ShellHigh();
    return withOtherShell(l, "FreeDOS 2046, shell in upper memory, MS-DOS 4.00's COMMAND.COM as secondary",
                          msdos4Shell(0x03E9, 0x000C), l.shellHandlers);
}

// DOSBox-X and its own DOS (5.00) as the tests meet it: the shell's
// environment block in front of its PSP block, both in the chain; its
// handlers in its own block. STAMP.COM, which the tests load first, stays
// resident behind them. Its COMMAND /C names the primary and keeps its
// environment in the copy it was given, in front of its PSP block (that
// copy holds the tests' definitions that fill it). Its PC-98 mode lays out
// the same blocks at other segments.
Layout dosboxX()
{
    Layout l;
    l.name = "DOSBox-X";
    l.firstMcb = 0x0450;
    l.blocks = {{0x0450, M, kSystem, 0x02AF},
                {0x0700, M, 0x072F, 0x002D},
                {0x072E, M, 0x072F, 0x009A},
                {0x07C9, M, 0x0813, 0x0048},
                {0x0812, M, 0x0813, 0x0014},
                // Upper memory, the UMB link off after boot.
                {0x9FFF, M, kSystem, 0x2C00},
                {0xCC00, Z, kFree, 0x13FF}};
    l.programs = {{0x0813, 0x072F}};  // STAMP.COM's parent assumed
    l.rootPsp = 0x072F;
    l.rootEnv = 0x0701;
    l.rootParagraphs = 0x002D;
    l.rootHandlers = {{0x072F, 0x0128}, {0x072F, 0x0110}};
    l.loadAt = 0x0827;
    l.top = 0x9FFF;
    l.upperLinkMcb = 0x9FFF;
    l.shellHandlers = l.rootHandlers;
    l.measuredShell = {{{0x0827, M, 0x0870, 0x0047}, {0x086F, M, 0x0870, 0x0040}},
                       0x0870, 0x0828, 0x08B0};
    return l;
}

// FreeCOM on DOSBox-X keeps the copy it was given as its environment.
Layout dosboxXFreeCom()
{
    MeasuredShell freecom = {{{0x0827, M, 0x0870, 0x0047},
                              {0x086F, M, 0x0870, 0x00B7},
                              {0xCC00, M, kFree, 0x136E},
                              {0xDF6F, Z, kFree, 0x0090}},
                             0x0870, 0x0828, 0x0927};
    Layout l = dosboxX();
    return withOtherShell(l, "DOSBox-X, FreeCOM 0.82pl3 as secondary", freecom, l.rootHandlers);
}

// 4DOS 7.50 as the secondary under FreeDOS 2040 with the shell high
// (measured at PSP 03DDh): it takes itself for the root shell, and refuses
// to exit as one; its handlers lie in its own block, as a primary's do, and
// nothing in memory leads from it to the primary in upper memory, whose
// handlers lie in the kernel. Its first block is the stale copy of the
// environment it was given; the sizes of its blocks and the place of its
// environment, named by its PSP:2Ch, are assumed.
Layout freedos2040ShellHigh4Dos()
{
    MeasuredShell fourDos = {{{0x03D6, M, 0x03DD, 0x0005},
                              {0x03DC, M, 0x03DD, 0x0100},
                              {0x04DD, M, 0x03DD, 0x0020}},
                             0x03DD, 0x04DE, 0x04FE};
    Layout l = withOtherShell(freedos2040ShellHigh(), "FreeDOS 2040, shell in upper memory, 4DOS 7.50 as secondary",
                              fourDos, {{0x03DD, 0x05C8}, {0x03DD, 0x04CA}});
    l.secondaryHidesRoot = true;
    return l;
}

std::vector<Layout> layouts()
{
    return {dosbox074(),
            withShellOut(dosbox074(), "DOSBox 0.74, a program starts the shell", ShellOut::BothHooked),
            freedos2040(),
            withShellOut(freedos2040(), "FreeDOS 2040, a program starts the shell",
                         ShellOut::BothHooked),
            freedos2040ShellHigh(),
            freedos2040ShellHighLhSecondary(),
            freedos2040ShellHighLinked(),
            freedos2040ShellHighResident(),
            freedos2040ShellHighResidentAtPrompt(),
            withShellOut(freedos2040ShellHigh(), "FreeDOS 2040, shell in upper memory, a program starts the shell",
                         ShellOut::BothHooked),
            withShellOut(freedos2040ShellHigh(),
                         "FreeDOS 2040, shell in upper memory, a program hooked INT 24h alone starts the shell",
                         ShellOut::ErrorHooked),
            freedos2040ShellHighShellOutFromLhSecondary(),
            freedos2040AnotherShell(),
            freedos2040AnotherShellEnvironmentHigh(),
            freedos2046(),
            freedos2046ShellHigh(),
            withShellOut(freedos2046ShellHigh(), "FreeDOS 2046, shell in upper memory, a program starts the shell",
                         ShellOut::BothHooked),
            msdos400(),
            withShellOut(msdos400(), "MS-DOS 4.00, a program starts the shell", ShellOut::BothHooked),
            enhancedDrDos(),
            dosboxX(),
            dosbox074FreeCom(),
            dosbox074MsDosShell(),
            msdos400FreeCom(),
            freedos2040ShellHighMsDosShell(),
            freedos2046ShellHighMsDosShell(),
            dosboxXFreeCom(),
            freedos2040ShellHigh4Dos()};
}

struct Loaded {
    Segment psp;
    Segment env;   // the copy of the parent's environment
    Segment next;  // the MCB behind what was loaded
};

// A program at mcb: its copy of the environment, then its PSP block of
// `paragraphs` (0: up to top, as the last block with lastSignature).
Loaded load(SimDos& dos, Segment mcb, Segment parent, uint16_t paragraphs, Segment top,
            uint8_t lastSignature)
{
    Loaded l;
    Segment pspMcb = (Segment)(mcb + 1 + kCopyParagraphs);
    l.psp = (Segment)(pspMcb + 1);
    dos.mcb(mcb, M, l.psp, kCopyParagraphs);
    l.env = (Segment)(mcb + 1);
    dos.envBlock(l.env, kCopyParagraphs * 16, {"COMSPEC=C:\\COMMAND.COM"});
    if (!paragraphs) {
        dos.mcb(pspMcb, lastSignature, l.psp, (uint16_t)(top - l.psp));
        l.next = top;
    } else {
        dos.mcb(pspMcb, M, l.psp, paragraphs);
        l.next = (Segment)(l.psp + paragraphs);
    }
    dos.psp(l.psp, parent, l.env);
    return l;
}

// The first of the blocks behind mcb, or 0.
Segment measuredBehind(const std::vector<LayoutBlock>& blocks, Segment mcb)
{
    for (const LayoutBlock& b : blocks)
        if (b.mcb > mcb)
            return b.mcb;
    return 0;
}

// The layout's blocks, with those of its measured secondary shell in their
// place when that shell runs the program.
std::vector<LayoutBlock> arenaBlocks(const Layout& layout, bool measuredShell)
{
    std::vector<LayoutBlock> blocks = layout.blocks;
    if (!measuredShell)
        return blocks;
    for (const LayoutBlock& b : layout.measuredShell.blocks) {
        auto at = std::find_if(blocks.begin(), blocks.end(),
                               [&](const LayoutBlock& m) { return m.mcb >= b.mcb; });
        if (at != blocks.end() && at->mcb == b.mcb)
            *at = b;
        else
            blocks.insert(at, b);
    }
    return blocks;
}

// The size in bytes of the block behind mcb, one of `blocks`.
uint16_t bytesOf(const std::vector<LayoutBlock>& blocks, Segment mcb)
{
    for (const LayoutBlock& b : blocks)
        if (b.mcb == mcb)
            return (uint16_t)(b.paragraphs * 16);
    return 0;
}

// The PSP and environment of the measured secondary shell, whose blocks
// are among `blocks`; returns the environment's size in bytes.
uint16_t placeMeasuredShell(SimDos& dos, const Layout& layout, const std::vector<LayoutBlock>& blocks)
{
    const MeasuredShell& shell = layout.measuredShell;
    dos.psp(shell.psp, layout.shellNamesItself ? shell.psp : layout.rootPsp, shell.env);
    dos.pspHandlers(shell.psp, layout.shellHandlers.onBreak, layout.shellHandlers.onError);
    uint16_t bytes = bytesOf(blocks, (Segment)(shell.env - 1));
    dos.envBlock(shell.env, bytes, {"PATH=C:\\SECOND", "COMSPEC=C:\\COMMAND.COM"});
    return bytes;
}

// Where a shell goes and what DOS records in its PSP when it starts.
struct ShellStart {
    Segment at;        // the MCB where it goes, unless high
    bool high;         // at layout.shellLoadAt instead (LH)
    Segment envMcb;    // its environment's MCB; 0: behind its block
    Segment starter;   // the program that started it
    Handlers inForce;  // the handlers in force when it started
};

// A secondary shell as this DOS starts it.
Loaded loadShell(SimDos& dos, const Layout& layout, const ShellStart& start)
{
    Segment parent = layout.shellNamesItself ? 0 : start.starter;
    Segment mcb = start.high ? layout.shellLoadAt : start.at;
    Loaded shell = load(dos, mcb, parent, layout.shellParagraphs, 0, M);
    dos.pspHandlers(shell.psp, start.inForce.onBreak, start.inForce.onError);
    Segment envMcb = start.envMcb ? start.envMcb : shell.next;
    dos.mcb(envMcb, M, shell.psp, layout.shellEnvParagraphs);
    shell.env = (Segment)(envMcb + 1);
    dos.envBlock(shell.env, layout.shellEnvParagraphs * 16,
                 {"PATH=C:\\SECOND", "COMSPEC=C:\\COMMAND.COM"});
    dos.psp(shell.psp, parent ? parent : shell.psp, shell.env);
    Segment end = start.envMcb ? shell.next : (Segment)(shell.env + layout.shellEnvParagraphs);
    if (start.high) {
        // Loaded high: the rest of the free block it took stays free.
        Segment behind = measuredBehind(layout.blocks, layout.shellLoadAt);
        dos.mcb(end, M, kFree, (uint16_t)(behind - end - 1));
        shell.next = start.at;
    } else {
        shell.next = end;
    }
    return shell;
}

// The handlers that a shell started by `shell` records: those the primary
// installed, moved into shell's block.
Handlers installedBy(const Layout& layout, Segment shell)
{
    Handlers h = layout.shellHandlers;
    h.onBreak.segment = (Segment)(h.onBreak.segment - layout.rootPsp + shell);
    h.onError.segment = (Segment)(h.onError.segment - layout.rootPsp + shell);
    return h;
}

// The shell the running program is started from, with what the layout
// puts between it and the primary.
Loaded loadSecondary(SimDos& dos, const Layout& layout, Segment at)
{
    ShellStart start = {at, layout.shellLoadAt != 0, layout.shellEnvMcb, layout.rootPsp,
                        layout.shellHandlers};
    if (layout.shellOut != ShellOut::None) {
        if (layout.shellOutFromSecondary) {
            Loaded first = loadShell(dos, layout, start);
            start = {first.next, false, 0, first.psp, installedBy(layout, first.psp)};
        }
        Loaded program = load(dos, start.at, start.starter, kShellOutParagraphs, 0, M);
        dos.pspHandlers(program.psp, start.inForce.onBreak, start.inForce.onError);
        if (layout.shellOut == ShellOut::BothHooked)
            start.inForce.onBreak = {program.psp, kShellOutOnBreak};
        start.inForce.onError = {program.psp, kShellOutOnError};
        start.at = program.next;
        start.high = false;
        start.starter = program.psp;
    }
    return loadShell(dos, layout, start);
}

}  // namespace

const std::vector<Layout>& measuredLayouts()
{
    static const std::vector<Layout> all = layouts();
    return all;
}

Arena buildLayout(SimDos& dos, const Layout& layout, bool secondary)
{
    bool measuredShell = secondary && layout.measuredShell.psp;
    std::vector<LayoutBlock> blocks = arenaBlocks(layout, measuredShell);
    for (const LayoutBlock& b : blocks)
        dos.mcb(b.mcb, b.signature, b.owner, b.paragraphs);
    for (const LayoutPsp& p : layout.programs)
        dos.psp(p.psp, p.parent, 0);
    dos.setUpperLinkMcb(layout.upperLinkMcb);
    Arena a{};
    a.firstMcb = layout.firstMcb;
    a.rootPsp = layout.rootPsp;
    a.rootEnv = layout.rootEnv;
    a.rootBytes = (uint16_t)(layout.rootParagraphs * 16);
    dos.psp(a.rootPsp, a.rootPsp, a.rootEnv);
    dos.pspHandlers(a.rootPsp, layout.rootHandlers.onBreak, layout.rootHandlers.onError);
    dos.envBlock(a.rootEnv, a.rootBytes, {"PATH=C:\\FIRST", "COMSPEC=C:\\COMMAND.COM"});

    // The program's block runs up to the next measured block, if one
    // follows, and is then not the last; with the UMB link off it is the
    // last of conventional memory when upper memory follows.
    Segment at = measuredShell ? layout.measuredShell.loadAt : layout.loadAt;
    Segment end = measuredBehind(blocks, at);
    Segment top = end ? end : layout.top;
    bool unlinked = end && end == layout.upperLinkMcb && !layout.umbLinked;
    uint8_t last = end && !unlinked ? M : Z;
    a.parentPsp = a.rootPsp;
    a.parentEnv = a.rootEnv;
    a.parentBytes = a.rootBytes;
    if (measuredShell) {
        a.parentPsp = layout.measuredShell.psp;
        a.parentEnv = layout.measuredShell.env;
        a.parentBytes = placeMeasuredShell(dos, layout, blocks);
    } else if (secondary) {
        Loaded shell = loadSecondary(dos, layout, at);
        a.parentPsp = shell.psp;
        a.parentEnv = shell.env;
        a.parentBytes = (uint16_t)(layout.shellEnvParagraphs * 16);
        at = shell.next;
    }
    Loaded program = load(dos, at, a.parentPsp, 0, top, last);
    a.programPsp = program.psp;
    a.programEnv = program.env;
    a.lastMcb = (Segment)(program.psp - 1);

    dos.setFirstArena(layout.firstMcb);
    dos.setCurrentPsp(program.psp);
    dos.clearLog();
    return a;
}

std::string layoutCaseName(size_t index, bool secondary)
{
    std::string name;
    for (const char* p = measuredLayouts()[index].name; *p; ++p)
        if (std::isalnum((unsigned char)*p))
            name += *p;
    return name + (secondary ? "_secondary" : "_primary");
}
