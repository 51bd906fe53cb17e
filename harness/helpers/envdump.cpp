// ENVDUMP.COM: writes the whole environment block of its parent (the shell
// that runs it), free space included, raw to standard output. Exit code 1
// when the parent records no environment or no memory control block stands
// in front of it.
#include "dosrt/program.h"
#include "platform/dosplatform.h"

namespace {

const uint16_t kPspParent = 0x16;
const uint16_t kPspEnvironment = 0x2C;
const uint16_t kMcbSize = 3;

}  // namespace

int programMain(char**, uint16_t)
{
    Segment parent = peekWord(currentPsp(), kPspParent);
    Segment env = peekWord(parent, kPspEnvironment);
    if (!env)
        return 1;
    uint8_t signature = peekByte((Segment)(env - 1), 0);
    if (signature != 'M' && signature != 'Z')
        return 1;
    uint16_t size = (uint16_t)(peekWord((Segment)(env - 1), kMcbSize) * 16);
    void* copy = allocBytes(size);
    if (!copy)
        return 1;
    copyFromSegment(env, copy, size);
    writeHandle(kStdOut, copy, size);
    return 0;
}
