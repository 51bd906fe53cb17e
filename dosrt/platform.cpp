// The platform seam on real DOS.
#include "platform/dosplatform.h"

#include "dosrt/dosint.h"
#include "dosrt/farmem.h"

namespace {

// The functions by AH and AL together.
const uint16_t kGetListOfLists = 0x5200;
const uint16_t kGetDeviceInfo = 0x4400;
const uint16_t kReadKeyNoEcho = 0x0700;
const uint16_t kOpenReadOnly = 0x3D00;
const uint16_t kCloseHandle = 0x3E00;
const uint16_t kReadHandle = 0x3F00;
const uint16_t kWriteHandle = 0x4000;

// Words of the list of lists, from the address INT 21h 52h hands back.
const uint16_t kFirstMcbField = (uint16_t)-2;
const uint16_t kUpperLinkMcbField = 0x66;

// Device information word of INT 21h 4400h.
const uint16_t kIsDevice = 0x0080;
const uint16_t kConsoleInOrOut = 0x0003;

uint16_t offsetOf(const void* p) { return (uint16_t)(uintptr_t)p; }

// The registers of the latest call below.
DosRegs regs;

// INT 21h with AX, BX, CX and DX as given and the carry flag preset, as
// dosRegs presets it; what DOS hands back, until the next call. SI and DI
// stay as the last call left them: none of these functions reads them. One
// routine for every call of the platform keeps each of them a few bytes.
__attribute__((noinline)) const DosRegs& callDos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    regs.ax = ax;
    regs.flags = kCarryFlag;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    int21(&regs);
    return regs;
}

}  // namespace

uint8_t peekByte(Segment segment, uint16_t offset)
{
    setFs(segment);
    return fsByte(offset);
}

uint16_t peekWord(Segment segment, uint16_t offset)
{
    setFs(segment);
    return fsWord(offset);
}

void copyFromSegment(Segment segment, void* buffer, uint16_t n)
{
    setFs(segment);
    copyFromFs(buffer, n);
}

void copyToSegment(Segment segment, const void* buffer, uint16_t n) { copyToFar(segment, buffer, n); }

Segment firstArenaSegment(Segment* upperLinkMcb)
{
    const DosRegs& r = callDos(kGetListOfLists, 0, 0, 0);
    *upperLinkMcb = peekWord(r.es, (uint16_t)(r.bx + kUpperLinkMcbField));
    return peekWord(r.es, (uint16_t)(r.bx + kFirstMcbField));
}

Segment currentPsp()
{
    // A .COM runs with DS = its PSP from start to end.
    Segment ds;
    asm("movw %%ds, %0" : "=rm"(ds));
    return ds;
}

bool isConsole(int handle)
{
    const DosRegs& r = callDos(kGetDeviceInfo, (uint16_t)handle, 0, 0);
    return !r.failed() && (r.dx & kIsDevice) && (r.dx & kConsoleInOrOut);
}

char readKeyNoEcho() { return (char)callDos(kReadKeyNoEcho, 0, 0, 0).ax; }

uint16_t readHandle(int handle, void* buffer, uint16_t n)
{
    const DosRegs& r = callDos(kReadHandle, (uint16_t)handle, n, offsetOf(buffer));
    return r.failed() ? 0 : r.ax;
}

uint16_t readStdin(void* buffer, uint16_t n) { return readHandle(kStdIn, buffer, n); }

int openFile(const char* name)
{
    const DosRegs& r = callDos(kOpenReadOnly, 0, 0, offsetOf(name));
    return r.failed() ? -1 : r.ax;
}

void closeHandle(int handle) { callDos(kCloseHandle, (uint16_t)handle, 0, 0); }

void writeHandle(int handle, const void* bytes, uint16_t n)
{
    // A write of 0 bytes would truncate a redirected file. A part that DOS
    // does not take at all (a full disk) ends the attempt.
    const char* p = static_cast<const char*>(bytes);
    while (n) {
        const DosRegs& r = callDos(kWriteHandle, (uint16_t)handle, n, offsetOf(p));
        if (r.failed() || r.ax == 0)
            return;
        p += r.ax;
        n = (uint16_t)(n - r.ax);
    }
}
