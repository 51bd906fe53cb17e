// Splits the DOS command tail into arguments, as the programs' runtime hands
// them to the entry functions. Blanks and tabs separate arguments. A double
// quote ends the argument in progress and opens a stretch, up to the next
// double quote or the end of the tail, that forms one argument in which
// blanks and tabs separate nothing; quotes belong to no argument, and "" with
// nothing between yields no argument. A backslash right before a double quote
// stands for a literal quote, unless that backslash is the second byte of a
// Shift-JIS double-byte character. The tail ends at the length or at its
// first carriage return, whichever comes first.
#ifndef COMMON_CMDTAIL_H
#define COMMON_CMDTAIL_H

#include <stdint.h>

// tail: length bytes (no terminator needed). storage: at least length + 1
// bytes, which receive the arguments, each with its terminator. Stores at
// most maxArgs pointers into args and returns how many it stored.
uint16_t splitCommandTail(const char* tail, uint16_t length, char* storage, char** args,
                          uint16_t maxArgs);

#endif
