// The platform seam on real DOS.
#include "platform/dosplatform.h"

#include "dosrt/dosint.h"
#include "dosrt/farmem.h"

namespace {

const uint8_t kGetListOfLists = 0x52;
const uint16_t kFirstMcbField = (uint16_t)-2;
const uint16_t kUpperLinkMcbField = 0x66;
const uint8_t kIoctl = 0x44;
const uint8_t kGetDeviceInfo = 0x00;
const uint8_t kReadKeyNoEcho = 0x07;
const uint8_t kReadHandle = 0x3F;
const uint8_t kWriteHandle = 0x40;

// Device information word of INT 21h 4400h.
const uint16_t kIsDevice = 0x0080;
const uint16_t kConsoleInOrOut = 0x0003;

uint16_t offsetOf(const void* p) { return (uint16_t)(uintptr_t)p; }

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
    DosRegs r = dosRegs(kGetListOfLists);
    int21(&r);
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
    DosRegs r = dosRegs(kIoctl, kGetDeviceInfo);
    r.bx = (uint16_t)handle;
    int21(&r);
    if (r.failed())
        return false;
    return (r.dx & kIsDevice) && (r.dx & kConsoleInOrOut);
}

char readKeyNoEcho()
{
    DosRegs r = dosRegs(kReadKeyNoEcho);
    int21(&r);
    return (char)r.ax;
}

uint16_t readStdin(void* buffer, uint16_t n)
{
    DosRegs r = dosRegs(kReadHandle);
    r.bx = kStdIn;
    r.cx = n;
    r.dx = offsetOf(buffer);
    int21(&r);
    return r.failed() ? 0 : r.ax;
}

void writeHandle(int handle, const void* bytes, uint16_t n)
{
    // A write of 0 bytes would truncate a redirected file. A part that DOS
    // does not take at all (a full disk) ends the attempt.
    const char* p = static_cast<const char*>(bytes);
    while (n) {
        DosRegs r = dosRegs(kWriteHandle);
        r.bx = (uint16_t)handle;
        r.cx = n;
        r.dx = offsetOf(p);
        int21(&r);
        if (r.failed() || r.ax == 0)
            return;
        p += r.ax;
        n = (uint16_t)(n - r.ax);
    }
}
