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
    // records it, with the program's path behind the list after a count of
    // 1; then the program itself.
    std::string list;
    for (const std::string& d : spec.own)
        list += d + '\0';
    list += '\0';
    if (!spec.programPath.empty())
        list += std::string("\x01\x00", 2) + spec.programPath + '\0';
    // Without a path the count word behind the list is 0, inside the block.
    uint16_t ownParagraphs = paragraphs((uint16_t)(list.size() + 2));
    if (ownParagraphs < 0x10)
        ownParagraphs = 0x10;
    a.programEnvBytes = (uint16_t)(ownParagraphs * 16);
    Segment programMcb = (Segment)(next + 1 + ownParagraphs);
    a.programPsp = (Segment)(programMcb + 1);
    dos.mcb(next, M, a.programPsp, ownParagraphs);
    a.programEnv = (Segment)(next + 1);
    dos.pokeBytes(a.programEnv, 0, list + std::string(a.programEnvBytes - list.size(), '\0'));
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
