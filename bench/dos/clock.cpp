// CLOCK.COM: writes DOS's time of day (INT 21h 2Ch) to standard output as
// hundredths of a second since midnight and CR LF, so that a batch file can
// time what it runs between two calls (CLOCK >> TIMES.TXT).
//
// DOS derives the time from the 18.2 Hz timer tick, so it moves in steps
// of about 5.5 hundredths. With the argument "tick" the program first waits
// for the next step and writes the time it shows then: the runs that follow
// start right at a step, and a series is timed to within one step, not two.
#include "common/bytestrings.h"
#include "dosrt/dosint.h"
#include "dosrt/program.h"
#include "platform/dosplatform.h"

namespace {

const uint8_t kGetTime = 0x2C;
const char kTickArgument[] = "tick";

uint32_t hundredthsSinceMidnight()
{
    DosRegs r = dosRegs(kGetTime);
    int21(&r);
    uint32_t hours = r.cx >> 8, minutes = r.cx & 0xFF;
    uint32_t seconds = r.dx >> 8, hundredths = r.dx & 0xFF;
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

void writeNumberLine(uint32_t n)
{
    char text[12];
    char* p = text + sizeof text;
    *--p = '\n';
    *--p = '\r';
    do {
        *--p = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    writeHandle(kStdOut, p, (uint16_t)(text + sizeof text - p));
}

}  // namespace

int programMain(char** args, uint16_t count)
{
    uint32_t now = hundredthsSinceMidnight();
    if (count == 1 && equals(args[0], kTickArgument)) {
        for (uint32_t start = now; now == start;)
            now = hundredthsSinceMidnight();
    }
    writeNumberLine(now);
    return 0;
}
