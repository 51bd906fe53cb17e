// The exit code of a run refused on a processor older than the 80386. A
// macro, so that the startup code's assembly (dosrt/crt0.S), which makes the
// refusal before any C++ runs, reads the same number as common/exitcodes.h.
#ifndef COMMON_OLDCPUEXIT_H
#define COMMON_OLDCPUEXIT_H

#define EXIT_OLD_PROCESSOR 4

#endif
