// Finding environment blocks in the DOS memory arena. Only reads memory.
//
// The arena is a chain of blocks, each behind a one-paragraph memory control
// block (MCB): signature at 0 ('M' when another block follows, anything else
// ends the chain), owner PSP at 1, size in paragraphs at 3. A PSP records its
// parent's PSP at 16h (the root shell names itself) and its environment
// segment at 2Ch (0 when none is recorded).
//
// A block is taken for a program's environment only when its MCB names that
// program's PSP as owner, as every DOS measured does for a shell's
// environment: a stale PSP field then never leads to a free block or to
// another program's memory.
#ifndef ENVACCESS_LOCATE_H
#define ENVACCESS_LOCATE_H

#include "platform/dosplatform.h"

enum {
    kMcbSignature = 0,
    kMcbOwner = 1,
    kMcbSize = 3,
    kPspBreakHandler = 0x0E,
    kPspErrorHandler = 0x12,
    kPspParent = 0x16,
    kPspEnvironment = 0x2C,
};

const uint8_t kMcbMore = 0x4D;  // 'M'
const uint8_t kMcbLast = 0x5A;  // 'Z'
const Segment kFreeOwner = 0;

// True when mcb carries a signature DOS writes: 'M' or 'Z'.
bool mcbSigned(Segment mcb);
// True when mcb can hold an environment block: it is signed and records 1
// to 4095 paragraphs (from 4096 on, the size in bytes does not fit into 16
// bits).
bool mcbValid(Segment mcb);
// The MCB behind the block of mcb, or 0 when mcb ends the chain or when the
// step would wrap around past FFFFh.
Segment nextArenaBlock(Segment mcb);
// True when the block of mcb belongs to a PSP that names itself as parent,
// as the primary shell's PSP does (and, on most DOS versions, a secondary
// shell's too). An owner below 0050h never does: 0 marks a free block,
// 0006h to 0008h DOS's own.
bool ownedByRootShell(Segment mcb);
// True when the MCB in front of block names psp as the block's owner.
bool ownedBy(Segment block, Segment psp);
// Environment of the primary shell, or 0 when memory does not tell which
// shell that is. From this program up its parents to the shell it runs
// in, then from shell to shell: the handlers DOS recorded at PSP:0Eh and
// 12h when a shell started lie in the block of the program that started
// it, a shell or a program whose parents lead to one. Every other shell
// in the arena must lead to the same primary, the arena must read whole
// (upper memory included, and DOSBox's shell in front of the first MCB),
// and every PSP on the way must own its block; damage, a loop, or a
// second shell that leads to no other answers 0. Reads memory and the
// list of lists only: the UMB link stays as it is.
Segment rootEnvSegment();
// Environment of the parent process, or 0.
Segment parentEnvSegment();

#endif
