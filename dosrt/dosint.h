// The one way into DOS: INT 21h with the registers of a DosRegs. Nothing
// else in the program writes interrupt code.
#ifndef DOSRT_DOSINT_H
#define DOSRT_DOSINT_H

#include <stdint.h>

const uint16_t kCarryFlag = 0x0001;
const uint16_t kInterruptFlag = 0x0200;

// What INT 21h is handed, and what it hands back. The field order is the
// layout that dosint.S reads and writes.
struct DosRegs {
    uint16_t ax, bx, cx, dx, si, di;
    uint16_t es;     // out only
    uint16_t flags;  // in: added to the program's own; out: as DOS left them
    // DOS sets the carry flag when a function fails.
    bool failed() const { return (flags & kCarryFlag) != 0; }
};

// Registers for DOS function `function` (AH; AL = `sub`), the rest 0 and the
// carry flag set: a call whose result is read although DOS never cleared
// the flag reads as failed, not as done.
inline DosRegs dosRegs(uint8_t function, uint8_t sub = 0)
{
    DosRegs r = {};
    r.ax = (uint16_t)(function << 8 | sub);
    r.flags = kCarryFlag;
    return r;
}

// Loads the registers from regs, and the program's own flags (IF as it was)
// with those of regs added; calls INT 21h and stores every register and the
// flags back into regs. Restores what the compiler relies on: ES = DS, the
// direction flag clear, the upper half of ESP zero.
extern "C" void int21(DosRegs* regs);

// The flags register as the program has it now.
inline uint16_t cpuFlags()
{
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return flags;
}

#endif
