// Between the startup code and the program: the heap, then the command
// tail split into arguments, then the program's entry function.
#include "dosrt/heap.h"
#include "dosrt/program.h"
#include "common/cmdtail.h"
#include "platform/dosplatform.h"

extern "C" char __bss_end[];  // linker script: the heap begins here

namespace {

// Bytes kept for the stack below its top at start: the deepest call chain
// of either program takes under 2 KiB.
const uint16_t kStackReserve = 0x1000;

// The command tail at PSP:80h: a length byte, up to 127 bytes of text, CR.
const uint16_t kTailParagraph = 0x80 / 16;
const uint16_t kTailMax = 127;
// Every argument takes at least one byte and one separator.
const uint16_t kMaxArgs = (kTailMax + 1) / 2;

char tail[kTailMax + 1];
char argStorage[kTailMax + 1];
char* args[kMaxArgs];

}  // namespace

extern "C" int runProgram()
{
    uint16_t sp;
    asm volatile("movw %%sp, %0" : "=rm"(sp));
    initHeap(__bss_end, sp > kStackReserve ? (char*)(uintptr_t)(sp - kStackReserve) : __bss_end);

    copyFromSegment((Segment)(currentPsp() + kTailParagraph), tail, sizeof tail);
    uint16_t length = (uint8_t)tail[0];
    if (length > kTailMax)
        length = kTailMax;
    uint16_t count = splitCommandTail(tail + 1, length, argStorage, args, kMaxArgs);
    return programMain(args, count) & 0xFF;
}
