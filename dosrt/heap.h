// The program's heap, between the end of .bss and the stack, in the one
// segment of the .COM image.
#ifndef DOSRT_HEAP_H
#define DOSRT_HEAP_H

// Takes the bytes from begin up to end (less than 64 KiB) as the heap, for
// allocBytes and freeBytes; an empty or reversed range leaves no heap.
// Called once, before the first allocation.
void initHeap(void* begin, void* end);

#endif
