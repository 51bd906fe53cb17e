// KALVEX.COM: the runtime starts Kalvex.
#include "dosrt/program.h"
#include "editor/kalvex.h"

int programMain(char** args, uint16_t count) { return kalvexMain(args, count); }
