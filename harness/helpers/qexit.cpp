// QEXIT.COM: ends the QEMU machine it runs in by writing a byte to the
// isa-debug-exit port F4h; QEMU then exits with code (byte << 1) | 1, here
// 1. On a machine without that device the write does nothing and the
// program returns exit code 1.
#include "dosrt/program.h"

namespace {

const uint16_t kDebugExitPort = 0xF4;

}  // namespace

int programMain(char**, uint16_t)
{
    asm volatile("outb %b0, %w1" : : "a"((uint8_t)0), "Nd"(kDebugExitPort));
    return 1;
}
