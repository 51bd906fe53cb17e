#include "fuzz/fuzzarena.h"

#include "envaccess/locate.h"

namespace {

// Both programs look for PATH first of all; a definition may start with it.
const char* const kNamePrefixes[] = {"", "", "PATH=", "Path="};

// Rewrites the MCB of env to make the block unusable, when the input says so.
void maybeSpoilMcb(SimDos& dos, Segment env, FuzzInput& in)
{
    Segment mcb = (Segment)(env - 1);
    switch (in.number(0, 31)) {
    case 0: dos.setMcbSignature(mcb, in.byte()); break;
    case 1: dos.setMcbParagraphs(mcb, 0); break;
    case 2: dos.setMcbParagraphs(mcb, in.number(4096, 0xFFFF)); break;
    default: break;
    }
}

}  // namespace

std::string randomBlockBytes(FuzzInput& in, uint16_t bytes)
{
    std::string block;
    if (in.number(0, 15) == 0) {
        block = in.text(bytes);
    } else {
        uint16_t count = in.number(0, 45);  // past a listing's page of 20
        for (uint16_t i = 0; i < count; ++i) {
            // The prefix is read first, as clang reads the operands of the
            // sum it stood in, under which the inputs were found; gcc read
            // them the other way round.
            std::string def = kNamePrefixes[in.number(0, 3)];
            def += in.longText(600);
            if (def.empty() || block.size() + def.size() + 2 > bytes)
                break;
            block += def + '\0';
        }
        block += '\0';
    }
    return block + std::string(bytes - block.size(), (char)in.byte());
}

Arena randomArena(SimDos& dos, FuzzInput& in)
{
    ArenaSpec spec;
    spec.secondary = in.flag();
    spec.rootBytes = (uint16_t)(16 * in.number(1, kMaxFuzzParagraphs));
    if (spec.secondary)
        spec.parentBytes = (uint16_t)(16 * in.number(1, kMaxFuzzParagraphs));
    Arena a = buildArena(dos, spec);
    // As in DOSBox, the root shell's PSP block and environment may lie in
    // front of the MCB that the list of lists names, in blocks that lead
    // there.
    if (in.number(0, 7) == 0)
        dos.setFirstArena((Segment)(a.rootEnv + a.rootBytes / 16));

    dos.pokeBytes(a.rootEnv, 0, randomBlockBytes(in, a.rootBytes));
    maybeSpoilMcb(dos, a.rootEnv, in);
    if (spec.secondary) {
        dos.pokeBytes(a.parentEnv, 0, randomBlockBytes(in, a.parentBytes));
        maybeSpoilMcb(dos, a.parentEnv, in);
    }
    dos.clearLog();
    return a;
}

bool mcbLooksUsable(SimDos&, Segment env) { return mcbValid((Segment)(env - 1)); }

bool targetLooksUsable(SimDos& dos, const Arena& arena, bool root)
{
    if (!root)
        return mcbLooksUsable(dos, arena.parentEnv);
    Segment m = (Segment)(arena.rootPsp - 1);
    while (m != arena.lastMcb) {
        Segment next = (Segment)(m + 1 + (dos.byteAt(m, 3) | dos.byteAt(m, 4) << 8));
        // A spoilt size that jumps past the last block, or wraps, is no chain.
        if (dos.byteAt(m, 0) != SimDos::kMore || next <= m || next > arena.lastMcb)
            return false;
        m = next;
    }
    return dos.byteAt(m, 0) == SimDos::kLast && mcbLooksUsable(dos, arena.rootEnv);
}
