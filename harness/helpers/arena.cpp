// ARENA.COM: walks the memory arena from the first memory control block
// that INT 21h 52h names and writes one line per block to standard output:
// segment, signature, owner and size in paragraphs, in hex, the owner shown
// as SELF for the blocks of this program. The walk stops after a block
// whose signature is neither 'M' nor 'Z' (exit code 1), at 'Z' (exit code
// 0), or when a step would wrap past FFFFh or the walk grows too long
// (exit code 1).
#include "dosrt/program.h"
#include "platform/dosplatform.h"

namespace {

const uint16_t kMcbSignature = 0;
const uint16_t kMcbOwner = 1;
const uint16_t kMcbSize = 3;
const uint8_t kMcbMore = 'M';
const uint8_t kMcbLast = 'Z';
const uint16_t kMaxBlocks = 1000;  // far more than DOSBox's arena holds

char* putHex(char* out, uint16_t value)
{
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
    return out;
}

char* putText(char* out, const char* s)
{
    while (*s)
        *out++ = *s++;
    return out;
}

void writeBlock(Segment mcb, uint8_t signature, uint16_t owner, uint16_t size)
{
    char line[32];
    char* p = putHex(line, mcb);
    *p++ = ' ';
    *p++ = signature >= ' ' && signature < 0x7F ? (char)signature : '?';
    *p++ = ' ';
    p = owner == currentPsp() ? putText(p, "SELF") : putHex(p, owner);
    *p++ = ' ';
    p = putHex(p, size);
    p = putText(p, "\r\n");
    writeHandle(kStdOut, line, (uint16_t)(p - line));
}

}  // namespace

int programMain(char**, uint16_t)
{
    Segment mcb = firstArenaSegment();
    for (uint16_t n = 0; n < kMaxBlocks; ++n) {
        uint8_t signature = peekByte(mcb, kMcbSignature);
        uint16_t size = peekWord(mcb, kMcbSize);
        writeBlock(mcb, signature, peekWord(mcb, kMcbOwner), size);
        if (signature == kMcbLast)
            return 0;
        if (signature != kMcbMore)
            return 1;
        uint32_t next = (uint32_t)mcb + size + 1;
        if (next > 0xFFFF)
            return 1;
        mcb = (Segment)next;
    }
    return 1;
}
