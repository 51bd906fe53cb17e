// The entry function of Kalvex.
#ifndef EDITOR_KALVEX_H
#define EDITOR_KALVEX_H

#include <stdint.h>

// Exit codes besides 0.
const int kExitUsage = 1;          // help switch, or -e without a command
const int kExitNoEnvironment = 2;  // the environment block cannot be used

// args: the count arguments after the program name, edited in place.
// Returns the exit code.
int kalvexMain(char** args, uint16_t count);

#endif
