// ARENA.COM: walks the memory arena from the first memory control block
// that INT 21h 52h names, upper memory included, and writes to standard
// output first the UMB link state it found (INT 21h 5802h):
//
//     LINK 0        LINK 1        LINK -   (a DOS without upper memory)
//
// then one line per block: segment, signature, owner and size in
// paragraphs, in hex, the owner shown as SELF for the blocks of this
// program. The walk runs with the link on (5803h) and sets it back to what
// it found: DOS itself joins upper memory to the chain here, so the tests'
// walk does not share the programs' own way over the gap. It stops after a block whose signature is neither 'M' nor 'Z'
// (exit code 1), at 'Z' (exit code 0), or when a step would wrap past FFFFh
// or the walk grows too long (exit code 1).
#include "dosrt/dosint.h"
#include "dosrt/program.h"
#include "harness/helpers/hexline.h"

namespace {

const uint8_t kAllocationStrategy = 0x58;
const uint8_t kGetUmbLink = 0x02;
const uint8_t kSetUmbLink = 0x03;

const uint16_t kMcbSignature = 0;
const uint16_t kMcbOwner = 1;
const uint16_t kMcbSize = 3;
const uint8_t kMcbMore = 'M';
const uint8_t kMcbLast = 'Z';
const uint16_t kMaxBlocks = 1000;  // far more than any arena here holds

// The UMB link (5802h): 1 linked, 0 not; -1 where DOS refuses, as
// versions without upper memory do.
int umbLink()
{
    DosRegs r = dosRegs(kAllocationStrategy, kGetUmbLink);
    int21(&r);
    return r.failed() ? -1 : (uint8_t)r.ax;
}

// Links the upper memory blocks into the arena, or unlinks them (5803h).
void setUmbLink(bool linked)
{
    DosRegs r = dosRegs(kAllocationStrategy, kSetUmbLink);
    r.bx = linked;
    int21(&r);
}

void writeBlock(Segment mcb, uint8_t signature, uint16_t owner, uint16_t size)
{
    HexLine line;
    line.hex(mcb).put(' ').put(signature >= ' ' && signature < 0x7F ? (char)signature : '?').put(' ');
    if (owner == currentPsp())
        line.text("SELF");
    else
        line.hex(owner);
    line.put(' ').hex(size).write();
}

int walk()
{
    Segment upperLinkMcb;
    Segment mcb = firstArenaSegment(&upperLinkMcb);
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

}  // namespace

int programMain(char**, uint16_t)
{
    int link = umbLink();
    HexLine line;
    line.text("LINK ").put(link < 0 ? '-' : (char)('0' + link)).write();
    if (link < 0)
        return walk();
    setUmbLink(true);
    int result = walk();
    setUmbLink(link != 0);
    return result;
}
