// What KEYS.COM and KEYS98.COM share: the bytes of standard input queued in
// a BIOS keyboard buffer, one key each, for the program that runs next. A
// line feed is the Enter key (scan code 1Ch on both keyboards). Exit code 1
// when the buffer cannot hold them all (nothing queued).
#ifndef HARNESS_HELPERS_KEYBUFFER_H
#define HARNESS_HELPERS_KEYBUFFER_H

#include "platform/dosplatform.h"

// Where a BIOS keeps its buffer. The offsets count in the segment whose
// offsets the head and tail words hold; area is the paragraph at origin in
// that segment, from which every field lies within kAreaBytes. Only the
// bytes from there up to the last field are copied and written back.
struct KeyBuffer {
    Segment area;
    uint16_t origin;
    uint16_t head;   // the head word: the offset of the first key queued
    uint16_t tail;   // the tail word: where the next key goes
    uint16_t count;  // a byte that counts the keys queued; 0: the BIOS keeps none
    uint16_t start;  // the buffer's words, from start up to end
    uint16_t end;
};

namespace keybuffer {

const uint16_t kAreaBytes = 0x30;
const uint16_t kEnterKey = 0x1C0D;
const char kTooMany[] = "KEYS: more than 15 keys\r\n";

inline void putWord(uint8_t* area, uint16_t at, uint16_t value)
{
    area[at] = (uint8_t)value;
    area[at + 1] = (uint8_t)(value >> 8);
}

}  // namespace keybuffer

// A buffer of n words holds n - 1 keys: head and tail meet only when it is
// empty.
inline int queueKeys(const KeyBuffer& buffer)
{
    using namespace keybuffer;
    static uint8_t area[kAreaBytes];
    static uint8_t keys[16];
    const uint16_t maxKeys = (uint16_t)((buffer.end - buffer.start) / 2 - 1);
    uint16_t n = 0;
    for (uint16_t got; n <= maxKeys && (got = readStdin(keys + n, (uint16_t)(maxKeys + 1 - n))) != 0;)
        n = (uint16_t)(n + got);
    if (n > maxKeys) {
        writeHandle(kStdErr, kTooMany, sizeof kTooMany - 1);
        return 1;
    }
    const uint16_t o = buffer.origin;
    const uint16_t last = buffer.count >= buffer.end ? (uint16_t)(buffer.count + 1) : buffer.end;
    const uint16_t bytes = (uint16_t)(last - o);
    copyFromSegment(buffer.area, area, bytes);
    for (uint16_t i = 0; i < n; ++i)
        putWord(area, (uint16_t)(buffer.start - o + 2 * i), keys[i] == '\n' ? kEnterKey : keys[i]);
    putWord(area, (uint16_t)(buffer.head - o), buffer.start);
    putWord(area, (uint16_t)(buffer.tail - o), (uint16_t)(buffer.start + 2 * n));
    if (buffer.count)
        area[buffer.count - o] = (uint8_t)n;
    copyToSegment(buffer.area, area, bytes);
    return 0;
}

#endif
