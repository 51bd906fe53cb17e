// The simulated machine of a fuzzing process. A new SimDos costs a 1 MiB
// memory image that AddressSanitizer maps and unmaps on every input, most of
// a run's time; so one machine serves every input and is wiped before each.
#ifndef FUZZ_MACHINE_H
#define FUZZ_MACHINE_H

#include "simdos/simdos.h"

// The machine, all memory zero, no input, no keys, no console, empty logs
// and streams, a heap that never fails.
SimDos& freshMachine();

#endif
