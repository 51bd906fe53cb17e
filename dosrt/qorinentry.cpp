// QORIN.COM: the runtime starts qorin.
#include "dosrt/program.h"
#include "pathedit/qorin.h"

int programMain(char** args, uint16_t count) { return qorinMain(args, count); }
