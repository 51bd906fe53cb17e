#include "simdos/layouts.h"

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
                {0x0117, M, 0x0118, 0x0012},  // size assumed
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
    // The secondary shell names the primary; its block assumed, its
    // environment 144 bytes. Its handlers were not measured.
    l.shellParagraphs = 0x0100;
    l.shellEnvParagraphs = 0x0009;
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
// 2040, the primary's PSP at CD13h.
Layout freedos2046ShellHigh()
{
    Layout l = freedos2040ShellHigh();
    l.name = "FreeDOS 2046, shell in upper memory";
    l.blocks[2] = {0xCD08, M, kSystem, 0x0009};  // assumed
    l.blocks[3] = {0xCD12, M, 0xCD13, 0x00B7};   // size assumed
    l.rootPsp = 0xCD13;
    l.shellHandlers = {{0xCD23, 0x0678}, {0xCD23, 0x0247}};  // offsets assumed
    for (LayoutBlock& b : l.blocks)
        if (b.owner == 0xCD10)
            b.owner = 0xCD13;
    return l;
}

Layout msdos400()
{
    Layout l;
    l.name = "MS-DOS 4.00";
    l.firstMcb = 0x0200;  // assumed
    l.blocks = {{0x0200, M, kSystem, 0x0D36},
                {0x0F37, M, 0x0F38, 0x0164},
                {0x109C, M, 0x0F38, 0x0003},  // owner assumed
                {0x10A0, M, 0x0F38, 0x0020}};
    l.rootPsp = 0x0F38;
    l.rootEnv = 0x10A1;
    l.rootParagraphs = 0x0020;
    // The primary's handlers lie in its own block; a secondary shell names
    // itself and inherits them. Offsets assumed.
    l.rootHandlers = {{0x0F38, 0x0125}, {0x0F38, 0x0133}};
    l.loadAt = 0x10C1;
    l.top = 0xA000;
    // Its list of lists ends before 66h; the word there reads 0.
    l.upperLinkMcb = 0x0000;
    l.shellParagraphs = 0x0164;
    l.shellEnvParagraphs = 0x0020;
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
            enhancedDrDos()};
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

// The first measured block behind mcb, or 0.
Segment measuredBehind(const Layout& layout, Segment mcb)
{
    for (const LayoutBlock& b : layout.blocks)
        if (b.mcb > mcb)
            return b.mcb;
    return 0;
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
        Segment behind = measuredBehind(layout, layout.shellLoadAt);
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
    for (const LayoutBlock& b : layout.blocks)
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
    Segment end = measuredBehind(layout, layout.loadAt);
    Segment top = end ? end : layout.top;
    bool unlinked = end && end == layout.upperLinkMcb && !layout.umbLinked;
    uint8_t last = end && !unlinked ? M : Z;
    Segment at = layout.loadAt;
    a.parentPsp = a.rootPsp;
    a.parentEnv = a.rootEnv;
    a.parentBytes = a.rootBytes;
    if (secondary) {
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
