#include "simdos/layouts.h"

namespace {

const uint8_t M = SimDos::kMore;
const uint8_t Z = SimDos::kLast;
const Segment kSystem = 0x0008;
const Segment kFree = 0x0000;
// The copy of its parent's environment that DOS gives a new program.
const uint16_t kCopyParagraphs = 5;

// Where a value was not measured it is marked "assumed": the rule under
// test does not depend on it.
std::vector<Layout> layouts()
{
    return {
        {"DOSBox 0.74", 0x016F,
         {// The shell's PSP block and environment, in front of the chain.
          {0x0117, M, 0x0118, 0x0012},  // size assumed
          {0x012A, M, 0x0118, 0x0044},
          // The chain INT 21h 52h names; owners assumed.
          {0x016F, M, kSystem, 0x0001},
          {0x0171, M, kSystem, 0x0004},
          {0x0176, M, kSystem, 0x0010},
          {0x0187, M, kSystem, 0x0009}},
         0x0118, 0x012B, 0x0044, 0x0191, 0xA000,
         0x0100, 0x0009, false},  // secondary shell: block assumed, env 144 bytes
        {"FreeDOS 2040 + FreeCOM 0.82pl3", 0x0270,
         {{0x0270, M, kSystem, 0x0D77},  // system blocks up to 0FE8h, as one
          {0x0FE8, M, kFree, 0x0006},
          {0x0FEF, M, 0x0FF0, 0x137F},
          // The shell moves its environment to the top of memory.
          {0x9F9F, Z, 0x0FF0, 0x0020}},
         0x0FF0, 0x9FA0, 0x0020, 0x236F, 0x9F9F,
         0x137F, 0x0020, false},  // secondary shell assumed like the first
        {"FreeDOS 2046 + FreeCOM 0.87", 0x0270,  // first MCB assumed
         {{0x0270, M, kSystem, 0x0E6F},
          {0x10E0, M, 0x10E1, 0x137F},  // size assumed
          {0x9EC3, M, 0x10E1, 0x0020},
          {0x9EE4, M, kFree, 0x00D0},
          {0x9FB5, Z, 0x10E1, 0x004A}},
         0x10E1, 0x9EC4, 0x0020, 0x2460, 0x9EC3,
         0x137F, 0x0020, false},
        {"MS-DOS 4.00", 0x0200,  // first MCB assumed
         {{0x0200, M, kSystem, 0x0D36},
          {0x0F37, M, 0x0F38, 0x0164},
          {0x109C, M, 0x0F38, 0x0003},  // owner assumed
          {0x10A0, M, 0x0F38, 0x0020}},
         0x0F38, 0x10A1, 0x0020, 0x10C1, 0xA000,
         0x0164, 0x0020, false},
        {"Enhanced DR-DOS", 0x010B,
         {{0x010B, M, kSystem, 0x0DF5},
          // A small block of the shell in front of its PSP block.
          {0x0F01, M, 0x0F06, 0x0003},
          {0x0F05, M, 0x0F06, 0x0228},
          {0x112E, M, 0x0F06, 0x0020},
          {0x114F, M, 0x0F06, 0x000B}},
         0x0F06, 0x112F, 0x0020, 0x115B, 0x9FC0,
         0x0228, 0x0020, true},  // the secondary shell names itself
    };
}

struct Loaded {
    Segment psp;
    Segment env;
    Segment next;  // the MCB behind what was loaded
};

// A program at mcb: its copy of the environment, then its PSP block of
// `paragraphs` (0: up to top, as the last block), then for a shell its own
// environment of envParagraphs. A parent of 0: the PSP names itself.
Loaded load(SimDos& dos, Segment mcb, Segment parent, uint16_t paragraphs,
            uint16_t envParagraphs, Segment top, uint8_t lastSignature)
{
    Loaded l;
    Segment pspMcb = (Segment)(mcb + 1 + kCopyParagraphs);
    l.psp = (Segment)(pspMcb + 1);
    dos.mcb(mcb, M, l.psp, kCopyParagraphs);
    dos.envBlock((Segment)(mcb + 1), kCopyParagraphs * 16, {"COMSPEC=C:\\COMMAND.COM"});
    l.env = (Segment)(mcb + 1);
    if (!paragraphs) {
        dos.mcb(pspMcb, lastSignature, l.psp, (uint16_t)(top - l.psp));
        l.next = top;
    } else {
        dos.mcb(pspMcb, M, l.psp, paragraphs);
        Segment envMcb = (Segment)(l.psp + paragraphs);
        dos.mcb(envMcb, M, l.psp, envParagraphs);
        l.env = (Segment)(envMcb + 1);
        dos.envBlock(l.env, envParagraphs * 16, {"PATH=C:\\SECOND", "COMSPEC=C:\\COMMAND.COM"});
        l.next = (Segment)(l.env + envParagraphs);
    }
    dos.psp(l.psp, parent == 0 ? l.psp : parent, l.env);
    return l;
}

}  // namespace

const std::vector<Layout>& measuredLayouts()
{
    static const std::vector<Layout> all = layouts();
    return all;
}

Arena buildLayout(SimDos& dos, const Layout& layout, bool secondary)
{
    Segment end = 0;  // the first measured block behind loadAt, if any
    for (const LayoutBlock& b : layout.blocks) {
        dos.mcb(b.mcb, b.signature, b.owner, b.paragraphs);
        if (!end && b.mcb > layout.loadAt)
            end = b.mcb;
    }
    Arena a{};
    a.firstMcb = layout.firstMcb;
    a.rootPsp = layout.rootPsp;
    a.rootEnv = layout.rootEnv;
    a.rootBytes = (uint16_t)(layout.rootParagraphs * 16);
    dos.psp(a.rootPsp, a.rootPsp, a.rootEnv);
    dos.envBlock(a.rootEnv, a.rootBytes, {"PATH=C:\\FIRST", "COMSPEC=C:\\COMMAND.COM"});

    // The program's block runs up to the next measured block, if one
    // follows, and is then not the last.
    Segment top = end ? end : layout.top;
    uint8_t last = end ? M : Z;
    Segment at = layout.loadAt;
    a.parentPsp = a.rootPsp;
    a.parentEnv = a.rootEnv;
    a.parentBytes = a.rootBytes;
    if (secondary) {
        Loaded shell = load(dos, at, layout.shellNamesItself ? 0 : a.rootPsp,
                            layout.shellParagraphs, layout.shellEnvParagraphs, top, last);
        a.parentPsp = shell.psp;
        a.parentEnv = shell.env;
        a.parentBytes = (uint16_t)(layout.shellEnvParagraphs * 16);
        at = shell.next;
    }
    Loaded program = load(dos, at, a.parentPsp, 0, 0, top, last);
    a.programPsp = program.psp;
    a.programEnv = program.env;
    a.lastMcb = (Segment)(program.psp - 1);

    dos.setFirstArena(layout.firstMcb);
    dos.setCurrentPsp(program.psp);
    dos.clearLog();
    return a;
}
