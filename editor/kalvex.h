// The entry function of Kalvex.
#ifndef EDITOR_KALVEX_H
#define EDITOR_KALVEX_H

#include <stdint.h>

#include "common/exitcodes.h"

// args: the count arguments after the program name, edited in place.
// Returns the exit code: kExitUsage after the help switch or a -e without a
// command, kExitNoEnvironment without a usable block, kExitDone otherwise.
int kalvexMain(char** args, uint16_t count);

#endif
