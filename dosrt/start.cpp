// Between the startup code and the program: the heap, then the command
// tail split into arguments, then the program's entry function.
#include "common/cmdtail.h"
#include "dosrt/heap.h"
#include "dosrt/program.h"

#include <stdint.h>

extern "C" char __bss_end[];  // linker script: the heap begins here

namespace {

// Bytes kept for the stack below its top at start: the deepest call chain
// of either program takes under 2 KiB.
const uint16_t kStackReserve = 0x1000;

// The command tail at PSP:80h: a length byte, up to 127 bytes of text, CR.
// A .COM runs with DS = its PSP, so the tail is at offset 80h of the
// program's own segment. It is also DOS's default transfer area; it is read
// before the program makes its first DOS call.
const uintptr_t kTailOffset = 0x80;
const uint16_t kTailMax = 127;
// Every argument takes at least one byte and one separator.
const uint16_t kMaxArgs = (kTailMax + 1) / 2;

char argStorage[kTailMax + 1];
char* args[kMaxArgs];

}  // namespace

extern "C" int runProgram()
{
    uint16_t sp;
    asm volatile("movw %%sp, %0" : "=rm"(sp));
    initHeap(__bss_end, sp > kStackReserve ? (char*)(uintptr_t)(sp - kStackReserve) : __bss_end);

    const char* tail = (const char*)kTailOffset;
    uint16_t length = (uint8_t)tail[0];
    if (length > kTailMax)
        length = kTailMax;
    uint16_t count = splitCommandTail(tail + 1, length, argStorage, args, kMaxArgs);
    return programMain(args, count) & 0xFF;
}
