// IFLAG.COM: writes the interrupt flag to standard output twice, "IF=1" or
// "IF=0" on a line each: as the program finds it at its start (before any
// DOS call), and after one DOS call made through the runtime's int21.
#include "dosrt/dosint.h"
#include "dosrt/program.h"
#include "platform/dosplatform.h"

namespace {

const uint8_t kGetDosVersion = 0x30;
const uint16_t kInterruptFlag = 0x0200;

// The flags register as the program has it now.
uint16_t cpuFlags()
{
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return flags;
}

void report(uint16_t flags)
{
    char line[] = "IF=0\r\n";
    if (flags & kInterruptFlag)
        line[3] = '1';
    writeHandle(kStdOut, line, sizeof line - 1);
}

}  // namespace

int programMain(char**, uint16_t)
{
    uint16_t atStart = cpuFlags();
    DosRegs r = dosRegs(kGetDosVersion);
    int21(&r);
    uint16_t afterCall = cpuFlags();
    report(atStart);
    report(afterCall);
    return 0;
}
