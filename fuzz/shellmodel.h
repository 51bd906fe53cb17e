// Arenas built from a model of who started whom, for the search for the
// primary shell: the model knows which shell DOS started first, so a test
// can tell a right answer from a wrong one.
//
// The kernel loads resident programs (INSTALL=, their parent the kernel's
// PSP 0060h, which lies in no block), then the primary shell: low, in
// upper memory, or in front of the first MCB (DOSBox). From the primary a
// chain of secondary shells of the measured kinds (naming themselves or
// their starter), programs that start shells (hooking INT 23h and 24h,
// one of them or neither), and resident programs loaded at a prompt leads
// to the running program. DOS records in each new PSP the handlers in
// force; a shell then installs its own. Now and then a resident program
// loaded before any shell pops up a shell the program runs in, a shell
// takes itself for the primary (its handlers in its own block), or the
// arena is damaged: then memory may not tell the primary, and "none" is
// an honest answer too.
#ifndef FUZZ_SHELLMODEL_H
#define FUZZ_SHELLMODEL_H

#include <stdint.h>

#include <string>

#include "fuzz/fuzzinput.h"
#include "simdos/simdos.h"

struct ModelArena {
    Segment primaryEnv = 0;  // the true primary's environment
    Segment parentEnv = 0;   // the running program's parent's environment
    // False where damage, a shell popped up by a program loaded before
    // any shell, or a shell that takes itself for the primary leaves
    // memory without a way to tell the primary.
    bool knowable = true;
    bool damaged = false;
    int blocks = 0;  // MCBs in the arena, those in front of the first included
    std::string story;  // what the model built, for a failure's message
};

// Builds an arena on a fresh machine from the choices of `in`; the
// running program is the current PSP, the log is clear.
ModelArena buildModelArena(SimDos& dos, FuzzInput& in);

// The most memory reads the search may make in an arena of this size.
size_t searchReadBound(const ModelArena& arena);

#endif
