// KEYS.COM: queues the bytes of standard input in the BIOS keyboard buffer,
// one key each, for the program that runs next. A line feed is the Enter
// key. Exit code 1 when the buffer cannot hold them all (nothing queued).
#include "dosrt/program.h"
#include "platform/dosplatform.h"

namespace {

// The BIOS data area from 40h:10h on, reached as paragraph 41h: the head
// and tail words of the buffer and the buffer itself, 16 words of which one
// stays empty.
const Segment kBiosArea = 0x41;
const uint16_t kHeadWord = 0x1A - 0x10;
const uint16_t kTailWord = 0x1C - 0x10;
const uint16_t kBufferStart = 0x1E;  // offsets in segment 40h
const uint16_t kBufferEnd = 0x3E;
const uint16_t kMaxKeys = (kBufferEnd - kBufferStart) / 2 - 1;
const uint16_t kEnterKey = 0x1C0D;
const char kTooMany[] = "KEYS: more than 15 keys\r\n";

uint8_t area[kBufferEnd - 0x10];
uint8_t keys[kMaxKeys + 1];

void putWord(uint16_t at, uint16_t value)
{
    area[at] = (uint8_t)value;
    area[at + 1] = (uint8_t)(value >> 8);
}

}  // namespace

int programMain(char**, uint16_t)
{
    uint16_t n = 0;
    for (uint16_t got; n <= kMaxKeys && (got = readStdin(keys + n, (uint16_t)(sizeof keys - n))) != 0;)
        n = (uint16_t)(n + got);
    if (n > kMaxKeys) {
        writeHandle(kStdErr, kTooMany, sizeof kTooMany - 1);
        return 1;
    }
    copyFromSegment(kBiosArea, area, sizeof area);
    for (uint16_t i = 0; i < n; ++i)
        putWord((uint16_t)(kBufferStart - 0x10 + 2 * i), keys[i] == '\n' ? kEnterKey : keys[i]);
    putWord(kHeadWord, kBufferStart);
    putWord(kTailWord, (uint16_t)(kBufferStart + 2 * n));
    copyToSegment(kBiosArea, area, sizeof area);
    return 0;
}
