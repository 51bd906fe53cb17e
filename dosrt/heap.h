// The program's heap, between the end of .bss and the stack, in the one
// segment of the .COM image.
#ifndef DOSRT_HEAP_H
#define DOSRT_HEAP_H

#include <stdint.h>

// Takes the memory from the end of .bss up to kStackReserve bytes below
// stackTop. Called once, before the first allocation.
void initHeap(uint16_t stackTop);

// Bytes kept for the stack below its top at start.
const uint16_t kStackReserve = 0x1000;

#endif
