// The qorin program: inserts pathnames into PATH, appends them or deletes
// them, in the parent's environment or, with -root, the root shell's.
#ifndef PATHEDIT_QORIN_H
#define PATHEDIT_QORIN_H

#include <stdint.h>

// args: the arguments after the program name, modifiable (switches that are
// consumed get blanked, pathnames upper-cased). Returns the exit code: 1
// after the help text or a call without arguments, 2 when no usable
// environment block was found, 0 otherwise (also after an aborted edit).
int qorinMain(char** args, uint16_t count);

#endif
