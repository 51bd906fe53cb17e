// The search for the primary shell on arenas built from a model of who
// started whom: it answers the primary's environment, or none where the
// model says memory cannot tell, and never another block; it reads a
// bounded amount of memory, writes none, and asks DOS for the list of
// lists once and nothing else.
#include <stddef.h>
#include <stdint.h>

#include "envaccess/locate.h"
#include "fuzz/check.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/machine.h"
#include "fuzz/shellmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SimDos& dos = freshMachine();
    ModelArena model = buildModelArena(dos, in);

    Segment root = rootEnvSegment();
    if (root != model.primaryEnv && (root != 0 || model.knowable))
        fprintf(stderr, "%s: found %04X, the primary's environment is %04X\n", model.story.c_str(), root,
                model.primaryEnv);
    CHECK(root == model.primaryEnv || (root == 0 && !model.knowable));
    CHECK(dos.reads.size() <= searchReadBound(model));
    CHECK(dos.writes.empty());
    CHECK(dos.dosCalls.size() == 1 && dos.dosCalls[0] == 0x5200);
    if (!model.damaged)
        CHECK(parentEnvSegment() == model.parentEnv);
    return 0;
}
