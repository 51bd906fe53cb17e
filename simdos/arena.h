// A DOS arena in one call, for tests: the system block, the primary shell
// with its environment, optionally a secondary shell started from it, and
// the running program started from the last shell.
//
//   0100h  M  system (owner 0008h)
//   0200h  M  primary shell, PSP 0201h names itself as parent
//   0300h  M  primary shell's environment at 0301h
//   ...    M  secondary shell PSP and its environment, when asked for
//   ...    M  the program's own environment (and its path), then the program
//              (current PSP)
//   ...    Z  free memory up to A000h
#ifndef SIMDOS_ARENA_H
#define SIMDOS_ARENA_H

#include <string>
#include <vector>

#include "simdos/simdos.h"

struct Arena {
    Segment firstMcb;
    Segment rootPsp;
    Segment rootEnv;     // the primary shell's environment
    uint16_t rootBytes;
    Segment parentPsp;   // the shell that started the program
    Segment parentEnv;
    uint16_t parentBytes;
    Segment programPsp;
    Segment programEnv;
    uint16_t programEnvBytes;
    Segment lastMcb;     // the free Z block at the end
};

struct ArenaSpec {
    std::vector<std::string> root;  // the primary shell's definitions
    uint16_t rootBytes = 1088;
    bool secondary = false;         // a secondary shell between
    std::vector<std::string> parent;
    uint16_t parentBytes = 144;
    // The program's own copy of the environment, and the program's path
    // that DOS 3 and later put behind it (none when empty).
    std::vector<std::string> own = {"COMSPEC=C:\\COMMAND.COM"};
    std::string programPath;
};

Arena buildArena(SimDos& dos, const ArenaSpec& spec);
// The program run straight from the primary shell.
Arena buildArena(SimDos& dos, const std::vector<std::string>& root, uint16_t rootBytes = 1088);
// The program run from a secondary shell with the parent's definitions,
// itself started from the primary shell; both blocks of the default sizes.
Arena buildSecondaryArena(SimDos& dos, const std::vector<std::string>& root,
                          const std::vector<std::string>& parent);

#endif
