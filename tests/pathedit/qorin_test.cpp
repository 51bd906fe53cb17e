/*
 * Runs qorinMain against simulated DOS memory that holds a root shell's environment and a
 * secondary shell's, then compares both output streams, the exit code and the bytes written back
 * to memory. A Machine has to be built before each run, since its constructor lays out those
 * environments. The table-driven test takes a fresh one for each row. The remaining tests spoil
 * the memory or the allocator between construction and run, or call qorinMain directly to look at
 * the argument strings afterwards.
 */
#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

#include "pathedit/qorin.h"
#include "simdos/arena.h"
#include "tests/pathedit/pathtest.h"
#include "tests/shiftjis.h"

namespace {

using Defs = std::vector<std::string>;

// The texts as the program writes them, before the line-feed rule. The
// help text includes the line feed that its line output adds.
const std::string kVersion = texts::qorin::kVersion;
const std::string kHint = texts::qorin::kHint;
const std::string kHelp = texts::qorin::kHelp;

// PATH stands first here, and a save puts it last, so rows that edit the root block expect
// kRoot[1] followed by the new PATH.
const Defs kRoot = {"PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM"};
// PATH stands in the middle on purpose: a saved block lists kParent[0], kParent[2] and then PATH,
// so even a run that leaves the value alone shows a change of order.
const Defs kParent = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\BIN", "PROMPT=$P$G"};
const Defs kParentWithoutPath = {"COMSPEC=C:\\COMMAND.COM", "PROMPT=$P$G"};

// Which environment block a run is expected to write back. With kNothing the expected definitions
// are not looked at, so those rows pass an empty list.
enum Saved { kNothing, kParentBlock, kRootBlock };

// qorin started from a secondary shell, whose parent is the root shell.
struct Machine {
    // The root shell gets kRoot in every test; only the parent's definitions vary, for instance to
    // leave PATH out.
    explicit Machine(const Defs& parent = kParent)
    {
        arena = buildSecondaryArena(dos, kRoot, parent);
    }
    // Takes the arguments by value because qorinMain changes them in place; the caller's table row
    // stays as written.
    int operator()(std::vector<std::string> args)
    {
        std::vector<char*> pointers;
        // The loop variable must be a reference: the pointers lead into the strings of args, which
        // live until the call returns, while a copy would be gone after each step.
        for (std::string& a : args)
            pointers.push_back(&a[0]);
        return qorinMain(pointers.data(), (uint16_t)pointers.size());
    }
    // True when DOS memory received exactly the one block, whole, or nothing.
    void expectSaved(Saved saved, const Defs& after)
    {
        // Demands no write whatsoever, so a run that rewrites a block with unchanged contents
        // fails too.
        if (saved == kNothing) {
            EXPECT_TRUE(dos.writes.empty());
            return;
        }
        Segment env = saved == kRootBlock ? arena.rootEnv : arena.parentEnv;
        uint16_t bytes = saved == kRootBlock ? arena.rootBytes : arena.parentBytes;
        // ASSERT rather than EXPECT, because the next lines read writes[0]. It leaves only this
        // function; the caller's later checks still run.
        ASSERT_EQ(dos.writes.size(), 1u);
        // The single write must start at offset 0 of the block and cover its full size, so neither
        // a partial update nor one split into several writes passes.
        EXPECT_EQ(dos.writes[0].address, SimDos::linear(env, 0));
        EXPECT_EQ(dos.writes[0].length, bytes);
        EXPECT_EQ(dos.definitionsAt(env, bytes), after);
    }
    SimDos dos;
    Arena arena;
};

// One run and its expected results. The expected streams are given with plain line feeds; the test
// converts them with asWritten before comparing.
struct RunCase {
    const char* why;
    Defs parent;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
    Saved saved;
    Defs after;
};

PRINT_CASE_AS_WHY(RunCase)

class QorinRun : public testing::TestWithParam<RunCase> {};

TEST_P(QorinRun, WritesShowsAndSaves)
{
    const RunCase& c = GetParam();
    Machine run(c.parent);
    EXPECT_EQ(run(c.args), c.exitCode);
    EXPECT_EQ(run.dos.out, asWritten(c.out));
    EXPECT_EQ(run.dos.err, asWritten(c.err));
    run.expectSaved(c.saved, c.after);
    // Checked for every row, so the runs that show help or stop at an error must release their
    // memory as well.
    EXPECT_EQ(run.dos.liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QorinRun, testing::ValuesIn(std::vector<RunCase>{
    {"delete, then append", kParent, {"-d", "c:\\bin", "-a", "c:\\util"},
     kVersion + "PATH=C:\\DOS;C:\\UTIL\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], "PATH=C:\\DOS;C:\\UTIL"}},
    {"force moves to the front", kParent, {"-force", "C:\\BIN"},
     kVersion + "PATH=C:\\BIN;C:\\DOS\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], "PATH=C:\\BIN;C:\\DOS"}},
    {"a duplicate is saved, PATH last", kParent, {"C:\\BIN"},
     kVersion + alreadyExists("C:\\BIN") + "PATH=C:\\DOS;C:\\BIN\n", "", 0,
     kParentBlock, {kParent[0], kParent[2], kParent[1]}},
    {"help after a pathname", kParent, {"c:\\util", "-?"}, kVersion + kHelp, "", 1, kNothing, {}},
    {"no arguments", kParent, {}, kVersion + kHint + "PATH=C:\\DOS;C:\\BIN\n", "", 1, kNothing, {}},
    {"no arguments and no PATH", kParentWithoutPath, {}, kVersion + kHint, "", 1, kNothing, {}},
    {"/H at the end", kParent, {"-d", "C:\\DOS", "/H"}, kVersion + kHelp, "", 1, kNothing, {}},
    {"-h", kParent, {"-root", "-h"}, kVersion + kHelp, "", 1, kNothing, {}},
    {"/?", kParent, {"/?"}, kVersion + kHelp, "", 1, kNothing, {}},
    {"no help switches, ignored", kParent, {"-hx", "-help", "-??", "c:\\x"},
     kVersion + "PATH=C:\\X;C:\\DOS;C:\\BIN\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], "PATH=C:\\X;C:\\DOS;C:\\BIN"}},
    {"-ROOT and -Force are not recognised", kParent, {"-ROOT", "-Force", "C:\\BIN"},
     kVersion + alreadyExists("C:\\BIN") + "PATH=C:\\DOS;C:\\BIN\n", "", 0,
     kParentBlock, {kParent[0], kParent[2], kParent[1]}},
    {"-root edits the root shell's PATH", kParent, {"-root", "c:\\util"},
     kVersion + "PATH=C:\\UTIL;Z:\\\n", "", 0, kRootBlock, {kRoot[1], "PATH=C:\\UTIL;Z:\\"}},
    {"slash forms; force moves to the end", kParent, {"/root", "/force", "/a", "z:\\"},
     kVersion + "PATH=;Z:\\\n", "", 0, kRootBlock, {kRoot[1], "PATH=;Z:\\"}},
    {"switches given twice", kParent, {"-root", "-root", "-force", "-force", "Z:\\"},
     kVersion + "PATH=Z:\\;\n", "", 0, kRootBlock, {kRoot[1], "PATH=Z:\\;"}},
    {"/d", kParent, {"/d", "c:\\dos"}, kVersion + "PATH=C:\\BIN\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], "PATH=C:\\BIN"}},
    {"job modes without case", kParent, {"-D", "C:\\DOS", "-A", "C:\\DOS", "-I", "C:\\X"},
     kVersion + "PATH=C:\\X;C:\\BIN;C:\\DOS\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], "PATH=C:\\X;C:\\BIN;C:\\DOS"}},
    {"a job mode holds until the next", kParent, {"-a", "C:\\X", "C:\\Y", "/i", "C:\\Z"},
     kVersion + "PATH=C:\\Z;C:\\DOS;C:\\BIN;C:\\X;C:\\Y\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], "PATH=C:\\Z;C:\\DOS;C:\\BIN;C:\\X;C:\\Y"}},
    {"a later edit sees an earlier one", kParent, {"-i", "c:\\util", "-d", "C:\\UTIL"},
     kVersion + "PATH=C:\\DOS;C:\\BIN\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], kParent[1]}},
    {"a lone - or / is ignored", kParent, {"-", "/", "c:\\x"},
     kVersion + "PATH=C:\\X;C:\\DOS;C:\\BIN\n", "", 0, kParentBlock,
     {kParent[0], kParent[2], "PATH=C:\\X;C:\\DOS;C:\\BIN"}},
    {"pathnames upper-cased, double-byte characters whole", kParent, {sjis("c:\\ｂｉｎ\\ヂ")},
     kVersion + sjis("PATH=C:\\ＢＩＮ\\ヂ;C:\\DOS;C:\\BIN\n"), "", 0, kParentBlock,
     {kParent[0], kParent[2], sjis("PATH=C:\\ＢＩＮ\\ヂ;C:\\DOS;C:\\BIN")}},
    {"switches only: PATH shown, nothing to save", kParent, {"-d"},
     kVersion + "PATH=C:\\DOS;C:\\BIN\n", "", 0, kNothing, {}},
    {"a pathname that begins like a switch is ignored", kParent, {"-root", "/x", "-util"},
     kVersion + "PATH=Z:\\\n", "", 0, kNothing, {}},
    {"a later edit does not fit: nothing shown or saved", kParent,
     {"C:\\UTIL", "C:\\" + std::string(100, 'L')}, kVersion, kNoRoomMessage, 0, kNothing, {}},
    {"over the length limit: the run stops there", kParent,
     {"C:\\UTIL", "C:\\" + std::string(500, 'L'), "C:\\X"}, kVersion, kTooLongMessage, 0, kNothing,
     {}},
    {"no PATH in the parent", kParentWithoutPath, {"-a", "C:\\X"}, kVersion, kNoPathMessage, 0,
     kNothing, {}},
}), CaseName());

// Nothing proves a block: a broken MCB in front of the parent's environment,
// a block the parent does not own, no memory for the object, no memory for
// its copy.
TEST(Qorin, UnusableBlockWritesNothing)
{
    enum Owner { kShells, kFree, kProgramsOwn };
    struct {
        int mcbSignature;  // -1: left as it is
        Owner owner;       // of the parent's block
        int allocations;   // -1: never fail
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {'X', kShells, -1, {"C:\\X"}, kVersion},
        {-1, kFree, -1, {"C:\\X"}, kVersion},
        {-1, kProgramsOwn, -1, {"-d", "C:\\DOS"}, kVersion},
        {-1, kShells, 0, {"-d", "C:\\DOS"}, kVersion},
        {-1, kShells, 1, {"C:\\X"}, kVersion},
        {'X', kShells, -1, {}, kVersion + kHint},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.out + std::to_string(c.args.size()) + " owner " + std::to_string(c.owner));
        Machine run;
        // A DOS memory control block fills the one paragraph in front of the memory it describes,
        // hence the segment minus 1.
        Segment mcb = (Segment)(run.arena.parentEnv - 1);
        // Offset 0 holds the signature, which is M or Z in a valid chain; X is neither.
        if (c.mcbSignature >= 0)
            run.dos.byteAt(mcb, 0) = (uint8_t)c.mcbSignature;
        // The word at offset 1 names the owner by its PSP segment, and 0 marks the block as free.
        if (c.owner != kShells)
            run.dos.pokeWord(mcb, 1, c.owner == kFree ? 0 : run.arena.programPsp);
        // Set after the Machine is built, so it counts from the run itself: 0 refuses the first
        // allocation, 1 grants one and refuses the second.
        run.dos.failAllocationsAfter(c.allocations);
        // Exit code 2 sets an unusable block apart from an edit that could not be done, which ends
        // with 0.
        EXPECT_EQ(run(c.args), 2);
        EXPECT_EQ(run.dos.out, asWritten(c.out));
        EXPECT_EQ(run.dos.err, asWritten(kNoEnvironmentMessage));
        EXPECT_TRUE(run.dos.writes.empty());
        EXPECT_EQ(run.dos.liveAllocations(), 0);
    }
}

TEST(Qorin, TextsAreShiftJisBytes)
{
    Machine run;
    run({"-?"});
    EXPECT_EQ(run.dos.out, asWritten(kVersion + kHelp));

    Machine broken;
    // A zero byte is neither M nor Z, so the block is refused just as with a wrong letter.
    broken.dos.byteAt((Segment)(broken.arena.parentEnv - 1), 0) = 0;
    broken({"C:\\X"});
    EXPECT_EQ(broken.dos.err, asWritten(kNoEnvironmentMessage));
}

// Pass 1 blanks the switches it consumes; pass 2 upper-cases pathnames.
TEST(Qorin, EditsArgumentsInPlace)
{
    Machine run;
    // Strings of the test's own, because the program writes into its arguments. Calling qorinMain
    // directly keeps them for inspection, whereas Machine would pass copies.
    std::string args[] = {"-root", "-force", "-d", "c:\\x"};
    char* pointers[] = {&args[0][0], &args[1][0], &args[2][0], &args[3][0]};
    EXPECT_EQ(qorinMain(pointers, 4), 0);
    EXPECT_STREQ(pointers[0], "");
    EXPECT_STREQ(pointers[1], "");
    // Job switches are left for pass 2, which needs them in their place between the pathnames, so
    // -d must survive.
    EXPECT_STREQ(pointers[2], "-d");
    EXPECT_STREQ(pointers[3], "C:\\X");
}

}  // namespace
