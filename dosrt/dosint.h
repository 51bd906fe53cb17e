// The one way into DOS: INT 21h with the registers of a DosRegs. Nothing
// else in the program writes interrupt code.
#ifndef DOSRT_DOSINT_H
#define DOSRT_DOSINT_H

#include <stddef.h>
#include <stdint.h>

const uint16_t kCarryFlag = 0x0001;

// What INT 21h is handed, and what it hands back. dosint.S reads and writes
// the fields at the offsets asserted below.
struct DosRegs {
    uint16_t ax, bx, cx, dx, si, di;
    uint16_t es;     // out only
    uint16_t flags;  // in: added to the program's own; out: as DOS left them
    // DOS sets the carry flag when a function fails.
    bool failed() const { return (flags & kCarryFlag) != 0; }
};

// The offsets that dosint.S spells out: a moved field breaks the build.
static_assert(offsetof(DosRegs, ax) == 0, "dosint.S: ax at 0");
static_assert(offsetof(DosRegs, bx) == 2, "dosint.S: bx at 2");
static_assert(offsetof(DosRegs, cx) == 4, "dosint.S: cx at 4");
static_assert(offsetof(DosRegs, dx) == 6, "dosint.S: dx at 6");
static_assert(offsetof(DosRegs, si) == 8, "dosint.S: si at 8");
static_assert(offsetof(DosRegs, di) == 10, "dosint.S: di at 10");
static_assert(offsetof(DosRegs, es) == 12, "dosint.S: es at 12");
static_assert(offsetof(DosRegs, flags) == 14, "dosint.S: flags at 14");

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

#endif
