#include "simdos/arena.h"

namespace {

const uint8_t M = SimDos::kMore;
const uint8_t Z = SimDos::kLast;

uint16_t paragraphs(uint16_t bytes) { return (uint16_t)((bytes + 15) / 16); }

}  // namespace

Arena buildArena(SimDos& dos, const ArenaSpec& spec)
{
    Arena a{};
    a.firstMcb = 0x0100;
    dos.mcb(0x0100, M, 0x0008, 0x00FF);
    dos.mcb(0x0200, M, 0x0201, 0x00FF);
    a.rootPsp = 0x0201;
    a.rootEnv = 0x0301;
    a.rootBytes = (uint16_t)(paragraphs(spec.rootBytes) * 16);
    dos.psp(a.rootPsp, a.rootPsp, a.rootEnv);
    dos.mcb(0x0300, M, a.rootPsp, paragraphs(spec.rootBytes));
    dos.envBlock(a.rootEnv, a.rootBytes, spec.root);
    Segment next = (Segment)(a.rootEnv + paragraphs(spec.rootBytes));

    a.parentPsp = a.rootPsp;
    a.parentEnv = a.rootEnv;
    a.parentBytes = a.rootBytes;
    if (spec.secondary) {
        dos.mcb(next, M, (Segment)(next + 1), 0x0100);
        a.parentPsp = (Segment)(next + 1);
        Segment envMcb = (Segment)(next + 0x101);
        a.parentEnv = (Segment)(envMcb + 1);
        a.parentBytes = (uint16_t)(paragraphs(spec.parentBytes) * 16);
        dos.psp(a.parentPsp, a.rootPsp, a.parentEnv);
        dos.mcb(envMcb, M, a.parentPsp, paragraphs(spec.parentBytes));
        dos.envBlock(a.parentEnv, a.parentBytes, spec.parent);
        next = (Segment)(a.parentEnv + paragraphs(spec.parentBytes));
    }

    // The program's own copy of the environment, owned by its PSP as DOS
    // records it, then the program itself.
    Segment programMcb = (Segment)(next + 0x11);
    a.programPsp = (Segment)(programMcb + 1);
    dos.mcb(next, M, a.programPsp, 0x0010);
    a.programEnv = (Segment)(next + 1);
    dos.envBlock(a.programEnv, 0x100, {"COMSPEC=C:\\COMMAND.COM"});
    dos.mcb(programMcb, M, a.programPsp, 0x1000);
    dos.psp(a.programPsp, a.parentPsp, a.programEnv);
    a.lastMcb = (Segment)(a.programPsp + 0x1000);
    dos.mcb(a.lastMcb, Z, 0x0000, (uint16_t)(0x9FFF - a.lastMcb));

    dos.setFirstArena(a.firstMcb);
    dos.setCurrentPsp(a.programPsp);
    dos.clearLog();
    return a;
}

Arena buildArena(SimDos& dos, const std::vector<std::string>& root, uint16_t rootBytes)
{
    ArenaSpec spec;
    spec.root = root;
    spec.rootBytes = rootBytes;
    return buildArena(dos, spec);
}

Arena buildSecondaryArena(SimDos& dos, const std::vector<std::string>& root,
                          const std::vector<std::string>& parent)
{
    ArenaSpec spec;
    spec.root = root;
    spec.secondary = true;
    spec.parent = parent;
    return buildArena(dos, spec);
}
