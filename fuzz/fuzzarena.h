// Random environment blocks in a simulated DOS arena, for the fuzz targets.
#ifndef FUZZ_FUZZARENA_H
#define FUZZ_FUZZARENA_H

#include <stdint.h>

#include <string>

#include "fuzz/fuzzinput.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"

// Largest block the targets build: room for long definitions and lines
// past 511 bytes, small enough to run fast.
const uint16_t kMaxFuzzParagraphs = 96;

// The bytes of one block: a definition list read as texts from the input,
// ended by an empty string, its free space filled with one byte; or, now
// and then, raw bytes that need not hold a list end at all.
std::string randomBlockBytes(FuzzInput& in, uint16_t bytes);

// A machine with a primary shell and, when the input says so, a secondary
// shell in between, both with random blocks; the program runs under the
// last shell. Now and then the primary's blocks lie in front of the first
// MCB, as DOSBox keeps them, and now and then the MCB of a block is spoilt
// (signature, or a size of 0 or of 4096 paragraphs and more), which makes
// that block unusable.
Arena randomArena(SimDos& dos, FuzzInput& in);

// True when the MCB in front of env would let a block be loaded from it.
bool mcbLooksUsable(SimDos& dos, Segment env);

// True when a run can take the block it edits: the parent's, or with
// root the primary shell's, which also needs an arena that reads whole
// (every MCB an M up to the last one, a Z) so that the search for the
// primary can tell.
bool targetLooksUsable(SimDos& dos, const Arena& arena, bool root);

#endif
