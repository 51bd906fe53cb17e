// PSPCHAIN.COM: writes one line for its own PSP and for each parent up to
// the first PSP that names itself as its parent: the PSP, its parent
// (PSP:16h), its environment (PSP:2Ch) with the owner and size of the
// memory control block in front of it, and its Ctrl-Break and critical
// error addresses (PSP:0Eh, PSP:12h), all in hex:
//
//     PSP 03DD PARENT 03DD ENV E7A8 OWNER 03DD SIZE 0010 BREAK CD20:0678 CRITERR CD20:0247
//
// Stops also at a parent of 0 and after 16 lines (exit code 1).
#include "dosrt/program.h"
#include "harness/helpers/hexline.h"

namespace {

const uint16_t kPspBreak = 0x0E;
const uint16_t kPspCriticalError = 0x12;
const uint16_t kPspParent = 0x16;
const uint16_t kPspEnvironment = 0x2C;
const uint16_t kMcbOwner = 1;
const uint16_t kMcbSize = 3;
const int kMaxPsps = 16;

void farPointer(HexLine& line, const char* name, Segment psp, uint16_t field)
{
    line.text(name).hex(peekWord(psp, (uint16_t)(field + 2))).put(':').hex(peekWord(psp, field));
}

}  // namespace

int programMain(char**, uint16_t)
{
    Segment psp = currentPsp();
    for (int n = 0; n < kMaxPsps; ++n) {
        Segment parent = peekWord(psp, kPspParent);
        Segment env = peekWord(psp, kPspEnvironment);
        HexLine line;
        line.text("PSP ").hex(psp).text(" PARENT ").hex(parent).text(" ENV ").hex(env);
        if (env) {
            Segment mcb = (Segment)(env - 1);
            line.text(" OWNER ").hex(peekWord(mcb, kMcbOwner)).text(" SIZE ").hex(peekWord(mcb, kMcbSize));
        } else {
            line.text(" OWNER - SIZE -");
        }
        farPointer(line, " BREAK ", psp, kPspBreak);
        farPointer(line, " CRITERR ", psp, kPspCriticalError);
        line.write();
        if (parent == psp)
            return 0;
        if (!parent)
            return 1;
        psp = parent;
    }
    return 1;
}
