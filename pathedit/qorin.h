// The qorin program: inserts pathnames into PATH, appends them or deletes
// them, in the parent's environment or, with -root, the root shell's.
#ifndef PATHEDIT_QORIN_H
#define PATHEDIT_QORIN_H

#include <stdint.h>

#include "common/exitcodes.h"

// args: the arguments after the program name, modifiable (switches that are
// consumed get blanked, pathnames upper-cased). Returns the exit code:
// kExitUsage after the help text or a call without arguments,
// kExitNoEnvironment when no usable environment block was found, kExitDone
// otherwise (also after an aborted edit).
int qorinMain(char** args, uint16_t count);

#endif
