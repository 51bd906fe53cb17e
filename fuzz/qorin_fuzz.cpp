// qorin's entry function on random arguments against random arenas, now
// and then with a heap that runs out. It ends; it writes DOS memory at most
// once, as a whole save of the block it chose, never after a help switch, a
// call without arguments, an unusable block or an aborted edit; a save
// changes PATH definitions only, keeps every other definition in its order,
// and stores the PATH that was shown; and nothing is leaked.
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/fuzzarena.h"
#include "fuzz/fuzzargs.h"
#include "fuzz/listmodel.h"
#include "fuzz/machine.h"
#include "pathedit/qorin.h"
#include "tests/textmode.h"
#include "texts/qorin.h"

namespace {

// The definitions whose name is not PATH, in order, and how many are.
std::vector<std::string> otherThanPath(const ListModel& m, size_t* paths)
{
    std::vector<std::string> others;
    *paths = 0;
    for (const std::string& d : m.defs) {
        if (d.find('=') != std::string::npos && sameName(d, "PATH"))
            ++*paths;
        else
            others.push_back(d);
    }
    return others;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SimDos& dos = freshMachine();
    Arena arena = randomArena(dos, in);
    ArgList args(in);
    int allocations = in.number(0, 7) == 0 ? in.number(0, 8) : -1;

    bool root = args.hadSwitch("root");
    Segment target = root ? arena.rootEnv : arena.parentEnv;
    uint16_t bytes = root ? arena.rootBytes : arena.parentBytes;
    ListModel before = ListModel::parse(dos.bytesAt(target, 0, bytes).data(), bytes);

    dos.failAllocationsAfter(allocations);
    int code = qorinMain(args.data(), args.count());
    dos.failAllocationsAfter(-1);

    const std::string version = asWritten(texts::qorin::kVersion);
    CHECK(dos.out.compare(0, version.size(), version) == 0);
    bool help = args.hadHelpSwitch() || args.count() == 0;
    CHECK(code == 0 || code == 1 || code == 2);
    if (args.hadHelpSwitch())
        CHECK(code == 1);
    else if (allocations >= 0)
        ;  // without memory the block may be refused
    else if (args.count() == 0)
        CHECK(code == (mcbLooksUsable(dos, arena.parentEnv) ? 1 : 2));
    else
        CHECK(code == (targetLooksUsable(dos, arena, root) ? 0 : 2));
    CHECK(dos.writes.size() <= 1);
    if (help || code != 0 || !dos.err.empty())
        CHECK(dos.writes.empty());
    if (!dos.writes.empty()) {
        CHECK(dos.writes[0].address == SimDos::linear(target, 0) && dos.writes[0].length == bytes);
        ListModel after = ListModel::parse(dos.bytesAt(target, 0, bytes).data(), bytes);
        size_t pathsBefore, pathsAfter;
        CHECK(otherThanPath(after, &pathsAfter) == otherThanPath(before, &pathsBefore));
        CHECK(pathsAfter == pathsBefore && after.full == before.full);
        // The PATH shown last is the one saved.
        std::string shown = asWrittenLine(after.defs[after.find("PATH")]);
        CHECK(dos.out.size() >= shown.size() && dos.out.compare(dos.out.size() - shown.size(), shown.size(), shown) == 0);
    }
    CHECK(dos.liveAllocations() == 0);
    return 0;
}
