// The exit codes of both programs, which batch files test with
// `if errorlevel`.
#ifndef COMMON_EXITCODES_H
#define COMMON_EXITCODES_H

#include "common/oldcpuexit.h"

const int kExitDone = 0;           // a run, also one whose edit was refused
const int kExitUsage = 1;          // help, or a call that asked for nothing to be done
const int kExitNoEnvironment = 2;  // no usable environment block: nothing written
const int kExitOldProcessor = EXIT_OLD_PROCESSOR;  // an 8086, 80186 or 80286: nothing run

#endif
