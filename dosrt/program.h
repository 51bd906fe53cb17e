// The entry function of the program the runtime starts: one per .COM,
// bound at link time (kalvexentry.cpp, qorinentry.cpp).
#ifndef DOSRT_PROGRAM_H
#define DOSRT_PROGRAM_H

#include <stdint.h>

// args: the count arguments of the command tail, modifiable. Returns the
// exit code.
int programMain(char** args, uint16_t count);

#endif
