// DOS arenas as measured on real systems, for tests of the locators: where
// each DOS puts its primary shell, the shell's environment and the blocks
// around them. A layout holds the measured blocks up to where DOS loads the
// next program; buildLayout loads the running program there, optionally
// behind a secondary shell, the way the measured systems do: the new PSP
// owns a small copy of its parent's environment in front of its own block,
// and a shell keeps its own environment block right behind that (or where
// the layout says).
#ifndef SIMDOS_LAYOUTS_H
#define SIMDOS_LAYOUTS_H

#include <string>
#include <vector>

#include "simdos/arena.h"
#include "simdos/simdos.h"

struct LayoutBlock {
    Segment mcb;
    uint8_t signature;
    Segment owner;
    uint16_t paragraphs;
};

// The Ctrl-Break and critical error handlers a PSP records at 0Eh and 12h.
struct Handlers {
    FarPointer onBreak;
    FarPointer onError;
};

// A PSP of a program other than the shells, such as a resident program.
struct LayoutPsp {
    Segment psp;
    Segment parent;
};

// A secondary shell laid out as measured while it ran the program, in place
// of the one buildLayout makes from the layout's shell fields: one of
// another make than the primary (FreeCOM under MS-DOS, MS-DOS's under
// FreeDOS, either under DOSBox), or one whose blocks lie otherwise. Its PSP
// records what the layout's shellNamesItself and shellHandlers say.
// Written as {blocks, psp, env, loadAt}.
struct MeasuredShell {
    std::vector<LayoutBlock> blocks;  // what its start made or changed, in memory order
    Segment psp = 0;                  // 0: none measured
    Segment env = 0;                  // its PSP:2Ch, in one of `blocks`
    Segment loadAt = 0;               // the MCB where the program it starts goes
};

// A program between the primary and the secondary shell, as a file
// manager's or an editor's DOS shell command puts one there: it installs
// handlers of its own before it starts the shell.
enum class ShellOut {
    None,         // the primary starts the secondary shell itself
    BothHooked,   // INT 23h and 24h
    ErrorHooked,  // INT 24h alone
};

struct Layout {
    const char* name = "";
    Segment firstMcb = 0;                 // what INT 21h 52h names
    std::vector<LayoutBlock> blocks;      // the measured blocks, in memory order
    std::vector<LayoutPsp> programs;      // PSPs in those blocks besides the shells'
    Segment rootPsp = 0;                  // self-parented
    Segment rootEnv = 0;                  // its PSP:2Ch
    uint16_t rootParagraphs = 0;          // of the environment's block
    Handlers rootHandlers = {};           // 0:0 points into no block
    Segment loadAt = 0;                   // the MCB where the next program goes
    Segment top = 0;                      // the end of the loaded program's block
    // The word at 66h of the list of lists: the MCB that leads into upper
    // memory, FFFFh where there is none, 0 on DOS versions whose list
    // ends before it. When the program's block ends there, it is the last
    // of conventional memory, an M block with the UMB link on and a Z
    // block with it off.
    Segment upperLinkMcb = 0;
    bool umbLinked = false;
    // A secondary shell as this DOS starts it: its PSP block and its
    // environment, whether it names itself as its parent, its handlers.
    uint16_t shellParagraphs = 0;
    uint16_t shellEnvParagraphs = 0;
    bool shellNamesItself = false;
    Handlers shellHandlers = {};
    Segment shellLoadAt = 0;  // where the shell goes when not at loadAt (LH)
    Segment shellEnvMcb = 0;  // its environment's MCB when not behind its block
    // For the run from a secondary shell: the program that starts it, and
    // whether that program runs in a first secondary shell (put where
    // shellLoadAt and shellEnvMcb say) instead of the primary.
    ShellOut shellOut = ShellOut::None;
    bool shellOutFromSecondary = false;
    // The secondary shell as measured, where there is one.
    MeasuredShell measuredShell;
    // From the secondary shell nothing in memory tells the primary: the
    // secondary takes itself for the root, its handlers in its own block as
    // a primary's are. -root must find no block there.
    bool secondaryHidesRoot = false;
};

// DOSBox 0.74, FreeDOS 2040 + FreeCOM 0.82pl3 and FreeDOS 2046 + FreeCOM
// 0.87 (also with the shell in upper memory), MS-DOS 4.00, Enhanced DR-DOS,
// DOSBox-X; some also with the secondary shell started by a program that
// hooked the handlers, some with a secondary shell of another make.
const std::vector<Layout>& measuredLayouts();

// Lays out `layout` with the running program started from its primary
// shell, or from a secondary shell started from it (through what
// layout.shellOut says). The blocks the layout
// lists behind loadAt stay where they are; the program's block ends at
// layout.top. rootBytes and parentBytes of the result are the blocks' sizes.
Arena buildLayout(SimDos& dos, const Layout& layout, bool secondary);
// A test name for layout `index` run from the primary or a secondary shell:
// letters and digits of its name, then _primary or _secondary.
std::string layoutCaseName(size_t index, bool secondary);

#endif
