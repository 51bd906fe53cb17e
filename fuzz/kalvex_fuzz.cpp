// Kalvex's entry function on random arguments, standard input, console
// flags and keys, against random arenas, now and then with a heap that runs
// out. It ends; it writes DOS memory only as whole saves of the one block it
// chose, never more often than "save" commands and the final save allow,
// never after a help switch or with an unusable block; every save leaves a
// list that ends inside the block; and nothing is leaked.
#include <string>

#include "editor/kalvex.h"
#include "fuzz/check.h"
#include "fuzz/fuzzarena.h"
#include "fuzz/fuzzargs.h"
#include "fuzz/listmodel.h"
#include "fuzz/machine.h"

namespace {

// How often "save" occurs in text, the case of the letters ignored and
// carriage returns dropped as line input drops them: a bound on the save
// commands that text can hold.
size_t savesIn(const std::string& text)
{
    std::string s;
    for (char c : text)
        if (c != '\r')
            s += (c >= 'A' && c <= 'Z') ? (char)(c + 0x20) : c;
    size_t n = 0;
    for (size_t at = s.find("save"); at != std::string::npos; at = s.find("save", at + 1))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SimDos& dos = freshMachine();
    Arena arena = randomArena(dos, in);
    dos.setConsole(kStdIn, in.flag());
    dos.setConsole(kStdOut, in.flag());
    dos.queueKeys(in.text(8));
    dos.setReadLimit(in.number(1, 600));
    ArgList args(in);
    int allocations = in.number(0, 7) == 0 ? in.number(0, 8) : -1;
    std::string input = in.rest();
    dos.setInput(input);

    bool root = args.hadSwitch("root");
    Segment target = root ? arena.rootEnv : arena.parentEnv;
    uint16_t bytes = root ? arena.rootBytes : arena.parentBytes;
    bool wasListed = !ListModel::parse(dos.bytesAt(target, 0, bytes).data(), bytes).full;
    size_t saveWords = savesIn(input);
    for (const std::string& a : args.original)
        saveWords += savesIn(a);

    dos.failAllocationsAfter(allocations);
    int code = kalvexMain(args.data(), args.count());
    dos.failAllocationsAfter(-1);

    CHECK(code == 0 || code == kExitUsage || code == kExitNoEnvironment);
    // A help needs no block: of memory only the program's own environment
    // is read, where LANG would name a catalogue.
    if (args.hadHelpSwitch())
        CHECK(code == kExitUsage &&
              dos.readOnlyInside({{SimDos::linear(arena.programPsp, 0x2C), 2},
                                  {SimDos::linear(arena.programEnv, 0), arena.programEnvBytes}}));
    else if (allocations < 0)
        CHECK((code == kExitNoEnvironment) == !targetLooksUsable(dos, arena, root));
    if (code == kExitNoEnvironment || args.hadHelpSwitch())
        CHECK(dos.writes.empty());
    CHECK(dos.writes.size() <= saveWords + 1);
    for (const MemoryAccess& w : dos.writes)
        CHECK(w.address == SimDos::linear(target, 0) && w.length == bytes);
    if (!dos.writes.empty() && wasListed)
        CHECK(!ListModel::parse(dos.bytesAt(target, 0, bytes).data(), bytes).full);
    CHECK(dos.liveAllocations() == 0);
    return 0;
}
