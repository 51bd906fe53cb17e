// DOS arenas as measured on real systems, for tests of the locators: where
// each DOS puts its primary shell, the shell's environment and the blocks
// around them. A layout holds the measured blocks up to where DOS loads the
// next program; buildLayout loads the running program there, optionally
// behind a secondary shell, the way the measured systems do: the new PSP
// owns a small copy of its parent's environment in front of its own block,
// and a shell keeps its own environment block right behind that.
#ifndef SIMDOS_LAYOUTS_H
#define SIMDOS_LAYOUTS_H

#include <vector>

#include "simdos/arena.h"
#include "simdos/simdos.h"

struct LayoutBlock {
    Segment mcb;
    uint8_t signature;
    Segment owner;
    uint16_t paragraphs;
};

struct Layout {
    const char* name;
    Segment firstMcb;              // what INT 21h 52h names
    std::vector<LayoutBlock> blocks;  // the measured blocks, in memory order
    Segment rootPsp;               // self-parented
    Segment rootEnv;               // its PSP:2Ch
    uint16_t rootParagraphs;       // of the environment's block
    Segment loadAt;                // the MCB where the next program goes
    Segment top;                   // the end of the loaded program's block
    // A secondary shell as this DOS starts it: its PSP block and its
    // environment, and whether it names itself as its parent.
    uint16_t shellParagraphs;
    uint16_t shellEnvParagraphs;
    bool shellNamesItself;
};

// DOSBox 0.74, FreeDOS 2040 + FreeCOM 0.82pl3, FreeDOS 2046 + FreeCOM 0.87,
// MS-DOS 4.00, Enhanced DR-DOS.
const std::vector<Layout>& measuredLayouts();

// Lays out `layout` with the running program started from its primary
// shell, or from a secondary shell started from it. The blocks the layout
// lists behind loadAt stay where they are; the program's block ends at
// layout.top. rootBytes and parentBytes of the result are the blocks' sizes.
Arena buildLayout(SimDos& dos, const Layout& layout, bool secondary);

#endif
