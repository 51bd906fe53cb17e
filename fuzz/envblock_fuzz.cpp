// find, set and remove on a random block, step by step against the model of
// the definition list. After every step: the same result, the same list,
// the list end inside the block, the free space the model gives, and no
// write to DOS memory. At the end save writes the block, and only it.
#include "envaccess/envblock.h"
#include "fuzz/check.h"
#include "fuzz/fuzzarena.h"
#include "fuzz/listmodel.h"
#include "fuzz/machine.h"

namespace {

enum Step { kFind, kSet, kRemove, kSetWithoutMemory };

// The copy as the model sees it, or an empty full list for an unusable one.
ListModel copyOf(const EnvBlock& block)
{
    return block.usable() ? ListModel::parse(block.buffer, block.size) : ListModel();
}

void runStep(EnvBlock& block, ListModel& model, Step step, const std::string& s)
{
    switch (step) {
    case kFind: {
        const char* found = block.find(s.c_str());
        int i = model.find(s);
        CHECK((found != 0) == (i >= 0));
        if (found)
            CHECK(found == block.buffer + model.offsetOf(i) && model.defs[i] == found);
        break;
    }
    case kSet:
        CHECK(block.set(s.c_str()) == model.set(s));
        break;
    case kRemove:
        CHECK(block.remove(s.c_str()) == model.remove(s));
        break;
    case kSetWithoutMemory:
        // set takes no memory: the same as with a heap.
        SimDos::current().failAllocationsAfter(0);
        CHECK(block.set(s.c_str()) == model.set(s));
        SimDos::current().failAllocationsAfter(-1);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SimDos& dos = freshMachine();
    Arena arena = randomArena(dos, in);
    bool loadable = mcbLooksUsable(dos, arena.parentEnv);
    int allocations = in.number(0, 7) == 0 ? in.number(0, 1) : -1;

    dos.failAllocationsAfter(allocations);
    EnvBlock* block = new ParentEnvBlock;
    dos.failAllocationsAfter(-1);
    if (!block) {
        CHECK(allocations == 0);
        CHECK(dos.writes.empty() && dos.liveAllocations() == 0);
        return 0;
    }
    CHECK(block->usable() == (loadable && allocations != 1));
    if (block->usable())
        CHECK(block->segment == arena.parentEnv && block->size == arena.parentBytes);

    ListModel model = copyOf(*block);
    while (!in.empty()) {
        Step step = (Step)in.number(0, 3);
        runStep(*block, model, step, in.text());
        CHECK(copyOf(*block) == model);
        CHECK(block->freeSpace() == model.freeSpace());
        CHECK(block->usable() ? block->entries() == block->buffer : !*block->entries());
        CHECK(dos.writes.empty());
    }

    block->save();
    if (block->usable()) {
        CHECK(dos.writes.size() == 1 && dos.wroteOnlyInside(block->segment, block->size));
        CHECK(dos.writes[0].length == block->size);
        CHECK(dos.bytesAt(block->segment, 0, block->size) == std::string(block->buffer, block->size));
    } else {
        CHECK(dos.writes.empty());
    }
    delete block;
    CHECK(dos.liveAllocations() == 0);
    return 0;
}
