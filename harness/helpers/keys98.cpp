// KEYS98.COM: queues the bytes of standard input in the NEC PC-98 BIOS's
// keyboard buffer (keybuffer.h): 16 words at 0:0502h, head and tail words
// at 0:0524h and 0:0526h, which hold offsets in segment 0, and the count of
// keys queued in the byte at 0:0528h, which DOS also reads; reached from
// paragraph 50h.
#include "dosrt/program.h"
#include "harness/helpers/keybuffer.h"

int programMain(char**, uint16_t)
{
    return queueKeys(KeyBuffer{0x50, 0x500, 0x524, 0x526, 0x528, 0x502, 0x522});
}
