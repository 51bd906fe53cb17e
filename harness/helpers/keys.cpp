// KEYS.COM: queues the bytes of standard input in the IBM PC BIOS's keyboard
// buffer (keybuffer.h): 16 words at 40h:1Eh, head and tail words at 40h:1Ah
// and 40h:1Ch, reached from paragraph 41h.
#include "dosrt/program.h"
#include "harness/helpers/keybuffer.h"

int programMain(char**, uint16_t)
{
    return queueKeys(KeyBuffer{0x41, 0x10, 0x1A, 0x1C, 0, 0x1E, 0x3E});
}
