/*
 * Runs the whole program through runKalvex with arguments and redirected input, and checks the
 * exit code, both streams and the environment blocks in simulated DOS memory. Two blocks exist,
 * the parent's and the primary shell's, and a row names the one the run works on; the other must
 * stay as it was. Rows are put together by chained builders on top of run(), which describes a run
 * that does nothing visible. A second fixture covers blocks that cannot be used, where the run
 * must stop before it reads input or writes memory.
 */
#include "editor/kalvex.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

#include "run.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"
#include "texts.h"

namespace {

typedef std::vector<std::string> Defs;

// The program runs under a secondary shell: its parent's environment and
// the primary shell's are two blocks.
const Defs kParentStart = {"PATH=C:\\DOS", "PROMPT=$P$G"};
// PATH differs from the parent's, so a run that worked on the wrong block would show.
const Defs kRootStart = {"PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM"};

enum Target { kParent, kRoot };

// Describes one run and what it must leave behind. Each builder returns a changed copy, so a row
// can start from run() and name just what differs from it.
struct RunCase {
    const char* why;
    std::vector<std::string> args;
    std::string input;  // redirected standard input
    int exitCode = 0;
    std::string out;
    std::string err;
    Target target = kParent;  // the block the run works on
    bool saved = false;       // the target block written back, whole
    // Compared only if saved is set; otherwise the target must still hold its start definitions.
    Defs after;               // the target block in DOS memory afterwards

    // The builders of a row, one part each.
    RunCase reading(const std::string& in) const { return with(&RunCase::input, in); }
    RunCase exits(int code) const { return with(&RunCase::exitCode, code); }
    RunCase shows(const std::string& o) const { return with(&RunCase::out, o); }
    RunCase reports(const std::string& e) const { return with(&RunCase::err, e); }
    // Sets target, saved and after together, so a row cannot expect a write without saying what it
    // leaves.
    RunCase saves(Target t, const Defs& defs) const
    {
        RunCase c = with(&RunCase::target, t);
        c.saved = true;
        c.after = defs;
        return c;
    }
    // Leaves saved false and only picks the block that must be found unchanged, such as kRoot for
    // a failed run with -root.
    RunCase savesNothing(Target t = kParent) const { return with(&RunCase::target, t); }

private:
    // Copies the row and sets the one field the member pointer names. T is deduced from both
    // arguments, so the value must have exactly the field's type.
    template <typename T>
    RunCase with(T RunCase::*field, const T& value) const
    {
        RunCase c = *this;
        c.*field = value;
        return c;
    }
};

// A run of Kalvex with these arguments: exit code 0, nothing written to
// either stream, nothing saved, the parent's block the target, until the
// builders say otherwise.
RunCase run(const char* why, const std::vector<std::string>& args)
{
    RunCase c;
    c.why = why;
    c.args = args;
    return c;
}

PRINT_CASE_AS_WHY(RunCase)

class Program : public testing::TestWithParam<RunCase> {
protected:
    Program()
    {
        // Built before the test body runs, so the body can take its snapshots of both blocks
        // first.
        arena = buildSecondaryArena(dos, kRootStart, kParentStart);
    }
    SimDos dos;
    Arena arena;
};

TEST_P(Program, EndsAsExpected)
{
    const RunCase& c = GetParam();
    dos.setInput(c.input);
    // Taken before the run: the block that is not the target is compared byte for byte later,
    // including what lies behind its last definition.
    std::string rootBefore = dos.bytesAt(arena.rootEnv, 0, arena.rootBytes);
    std::string parentBefore = dos.bytesAt(arena.parentEnv, 0, arena.parentBytes);

    EXPECT_EQ(runKalvex(c.args), c.exitCode) << c.why;
    EXPECT_EQ(dos.out, c.out) << c.why;
    EXPECT_EQ(dos.err, c.err) << c.why;

    Segment env = c.target == kRoot ? arena.rootEnv : arena.parentEnv;
    uint16_t bytes = c.target == kRoot ? arena.rootBytes : arena.parentBytes;
    // Holds both ways: a saved row needs at least one write, any other row must have none.
    EXPECT_EQ(dos.writes.empty(), !c.saved) << c.why;
    // There may be several writes, as after save followed by the end of input. Each must start at
    // offset 0 of the target and cover it whole.
    for (const MemoryAccess& w : dos.writes) {
        EXPECT_EQ(w.address, SimDos::linear(env, 0)) << c.why;
        EXPECT_EQ(w.length, bytes) << c.why;
    }
    EXPECT_EQ(dos.definitionsAt(env, bytes),
              c.saved ? c.after : (c.target == kRoot ? kRootStart : kParentStart))
        << c.why;
    if (c.target == kRoot)
        EXPECT_EQ(dos.bytesAt(arena.parentEnv, 0, arena.parentBytes), parentBefore) << c.why;
    else
        EXPECT_EQ(dos.bytesAt(arena.rootEnv, 0, arena.rootBytes), rootBefore) << c.why;
    // Standard input is redirected in these runs, so not even a listing may wait for a key.
    EXPECT_EQ(dos.keyWaits(), 0) << c.why;
    EXPECT_EQ(dos.liveAllocations(), 0) << c.why;  // the block was deleted
}

std::string unknown(const std::string& a) { return unknownOptionBytes(a); }

// New definitions go to the end of the list, so the expected block is the start plus d as its last
// entry. rootWith does the same for the other block.
Defs parentWith(const std::string& d)
{
    Defs defs = kParentStart;
    defs.push_back(d);
    return defs;
}

Defs rootWith(const std::string& d)
{
    Defs defs = kRootStart;
    defs.push_back(d);
    return defs;
}

// The input line A=1 is there to be ignored: had it been run, its echo would follow the help text
// and a save might follow. Help ends with exit code 1 and the banner on the error stream.
RunCase help(const char* why, std::vector<std::string> args)
{
    return run(why, args)
        .reading("A=1\n")
        .exits(1)
        .shows(kHelpBytes)
        .reports(kBannerBytes)
        .savesNothing();
}

// Help is found anywhere in the arguments before anything is carried out or reported: -x gets no
// message, and the A=1 after -e is not run. In "-e -h" the -h is still the switch and not the
// command for -e.
INSTANTIATE_TEST_SUITE_P(Help, Program,
                         testing::Values(help("-? alone", {"-?"}), help("/h", {"/h"}),
                                         help("-H", {"-H"}),
                                         help("after unknown options and -e, nothing else is done",
                                              {"-x", "-e", "A=1", "/?"}),
                                         help("-e -h shows the help", {"-e", "-h"}),
                                         help("before -root", {"-?", "-root"})),
                         CaseName());

// -e takes the next argument that is neither empty nor an option such as -root or -quiet, so "-e
// -root A=1" runs A=1 on the root block. A second -e does count as the command, and has no effect.
// Commands run in order on the copy, which is saved after the last one: with a trailing -e the run
// fails before that, so A=1 is shown but not written. After q! or bye the remaining arguments are
// not looked at, not even to report them.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Program,
    testing::Values(
        run("-e A=1 stores, shows and saves", {"-e", "A=1"})
            .shows("A=1\r\n")
            .saves(kParent, parentWith("A=1")),
        run("-e -root A=1 is -root -e A=1", {"-e", "-root", "A=1"})
            .shows("A=1\r\n")
            .saves(kRoot, rootWith("A=1")),
        run("-root -e A=1", {"-root", "-e", "A=1"}).shows("A=1\r\n").saves(kRoot, rootWith("A=1")),
        run("/root and /e", {"/root", "/e", "path+=;C:\\BIN"})
            .saves(kRoot, {"COMSPEC=Z:\\COMMAND.COM", "PATH=Z:\\;C:\\BIN"}),
        run("-quiet changes nothing", {"-quiet", "-e", "A=1"})
            .shows("A=1\r\n")
            .saves(kParent, parentWith("A=1")),
        run("-e -root has no command", {"-e", "-root"})
            .exits(1)
            .reports(kTrailingCommandMissingBytes)
            .savesNothing(kRoot),
        run("-e /root has no command", {"-e", "/root"})
            .exits(1)
            .reports(kTrailingCommandMissingBytes)
            .savesNothing(kRoot),
        run("-e -quiet has no command", {"-e", "-quiet"})
            .exits(1)
            .reports(kTrailingCommandMissingBytes)
            .savesNothing(),
        run("-e alone", {"-e"})
            .reading("A=1\n")
            .exits(1)
            .reports(kTrailingCommandMissingBytes)
            .savesNothing(),
        run("-e ? shows the help without banner, then saves", {"-e", "?"})
            .shows(kHelpBytes)
            .saves(kParent, kParentStart),
        run("-e -e executes -e, which is ignored", {"-e", "-e"}).saves(kParent, kParentStart),
        run("only one command per -e", {"-e", "A=1", "B=2"})
            .shows("A=1\r\n")
            .reports(unknown("B=2"))
            .saves(kParent, parentWith("A=1")),
        run("a second -e", {"-e", "A=1", "-e", "B=2"})
            .shows("A=1\r\nB=2\r\n")
            .saves(kParent, {"PATH=C:\\DOS", "PROMPT=$P$G", "A=1", "B=2"}),
        run("a trailing -e discards the edits", {"-e", "A=1", "-e"})
            .exits(1)
            .shows("A=1\r\n")
            .reports(kTrailingCommandMissingBytes)
            .savesNothing(),
        run("q! ends pass 3 before the trailing -e", {"-e", "A=1", "-e", "q!", "-e"})
            .shows("A=1\r\n")
            .savesNothing(),
        run("bye ends pass 3: A=1 is neither run nor reported", {"-e", "bye", "A=1"})
            .saves(kParent, kParentStart),
        run("save then q! keeps what save wrote",
            {"-e", "A=1", "-e", "save", "-e", "B=2", "-e", "q!"})
            .shows("A=1\r\nB=2\r\n")
            .saves(kParent, parentWith("A=1")),
        run("an empty argument before the command is skipped", {"-e", "", "A=1"})
            .shows("A=1\r\n")
            .saves(kParent, parentWith("A=1")),
        run("no standard input is read with -e", {"-e", "A=1"})
            .reading("B=2\n")
            .shows("A=1\r\n")
            .saves(kParent, parentWith("A=1"))),
    CaseName());

// An unknown option is reported in argument order and does not stop the run or change exit code 0;
// with no -e the program goes on to standard input. The option words are matched exactly and in
// lower case, while the help letter is accepted as h or H, but only with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Options, Program,
    testing::Values(
        run("A=1 without -e is an unknown option, then input is read", {"A=1"})
            .reports(unknown("A=1"))
            .saves(kParent, kParentStart),
        run("case counts: -E, -ROOT, -Quiet are unknown; the parent is the target",
            {"-E", "-ROOT", "-Quiet"})
            .reading("B=2\n")
            .shows("B=2\r\n")
            .reports(unknown("-E") + unknown("-ROOT") + unknown("-Quiet"))
            .saves(kParent, parentWith("B=2")),
        run("a lone - or / is no help switch", {"-", "/"})
            .reports(unknown("-") + unknown("/"))
            .saves(kParent, kParentStart),
        run("-hh and -help are no help switches", {"-hh", "-help"})
            .reports(unknown("-hh") + unknown("-help"))
            .saves(kParent, kParentStart),
        run("empty arguments are skipped", {"", "-root", ""}).saves(kRoot, kRootStart)),
    CaseName());

// The end of input saves like bye, so even empty input writes the block back. A line may have 511
// bytes: "B=" and 509 y run, with 510 y the line is dropped and reported once. The line of 600
// blanks and q! is dropped too, so the A=1 after it still runs. The 1Ah literal is split before C
// because C is a hex digit and would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Input, Program,
    testing::Values(
        run("empty input writes the unchanged block back", {}).saves(kParent, kParentStart),
        run("every line is a command; no hint, no prompt", {})
            .reading("A=1\npath?\n??\n")
            .shows("A=1\r\nPATH=C:\\DOS\r\nPATH=C:\\DOS\r\nPROMPT=$P$G\r\nA=1\r\n")
            .saves(kParent, parentWith("A=1")),
        run("CR LF line ends give the same commands", {})
            .reading("A=1\r\npath?\r\n")
            .shows("A=1\r\nPATH=C:\\DOS\r\n")
            .saves(kParent, parentWith("A=1")),
        run("a last line without line feed", {"-root"})
            .reading("A=1\nB=2")
            .shows("A=1\r\nB=2\r\n")
            .saves(kRoot, {"PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM", "A=1", "B=2"}),
        run("q! discards and ends the loop", {})
            .reading("A=1\nq!\nB=2\n")
            .shows("A=1\r\n")
            .savesNothing(),
        run("bye saves and ends the loop", {})
            .reading("A=1\nBYE\nB=2\n")
            .shows("A=1\r\n")
            .saves(kParent, parentWith("A=1")),
        run("save, then q!", {})
            .reading("A=1\nsave\nB=2\nq!\n")
            .shows("A=1\r\nB=2\r\n")
            .saves(kParent, parentWith("A=1")),
        run("1Ah ends input; its line still runs", {})
            .reading("A=1\nB=2\x1A" "C=3\n")
            .shows("A=1\r\nB=2\r\n")
            .saves(kParent, {"PATH=C:\\DOS", "PROMPT=$P$G", "A=1", "B=2"}),
        run("a line of 511 bytes runs", {"-root"})
            .reading("B=" + std::string(509, 'y') + "\n")
            .shows("B=" + std::string(509, 'y') + "\r\n")
            .saves(kRoot, rootWith("B=" + std::string(509, 'y'))),
        run("a longer line is skipped whole, with one message", {"-root"})
            .reading("B=" + std::string(510, 'y') + "\nA=1\n")
            .shows("A=1\r\n")
            .reports(kLineTooLongBytes)
            .saves(kRoot, rootWith("A=1")),
        run("a long q! line does not quit", {})
            .reading(std::string(600, ' ') + "q!\nA=1\n")
            .shows("A=1\r\n")
            .reports(kLineTooLongBytes)
            .saves(kParent, parentWith("A=1"))),
    CaseName());

// The environment block cannot be used: a message, no write, exit code 2.
enum BlockOwner { kTheShell, kNobody, kTheProgram };

struct UnusableCase {
    const char* why;
    std::vector<std::string> args;
    // The order matters: 0 fails the block object itself, 1 lets the object through and fails its
    // copy of the environment.
    int allocations;  // allocations that succeed; -1: all
    bool damageMcb;   // the parent's block loses its MCB signature
    BlockOwner owner; // what the MCB of the parent's block names
};

PRINT_CASE_AS_WHY(UnusableCase)

class Unusable : public testing::TestWithParam<UnusableCase> {};

TEST_P(Unusable, EndsWithoutTouchingDosMemory)
{
    const UnusableCase& c = GetParam();
    SimDos dos;
    Arena arena = buildSecondaryArena(dos, kRootStart, kParentStart);
    // An MCB is the 16-byte paragraph right in front of the memory it describes, hence the segment
    // one lower. The cast is needed because the subtraction is done in int.
    if (c.damageMcb)
        dos.setMcbSignature((Segment)(arena.parentEnv - 1), 0);
    // DOS marks free memory with owner 0. With kTheShell the owner stays as the arena was built.
    if (c.owner != kTheShell)
        dos.setMcbOwner((Segment)(arena.parentEnv - 1), c.owner == kNobody ? 0 : arena.programPsp);
    // Set after the arena is complete and right before the run, so that the count applies to the
    // program's own allocations.
    dos.failAllocationsAfter(c.allocations);
    dos.setInput("A=1\n");

    EXPECT_EQ(runKalvex(c.args), 2) << c.why;
    EXPECT_EQ(dos.out, "") << c.why;
    // The message must be the entire error output. In the row with -x this shows that the block is
    // checked before unknown options are reported.
    EXPECT_EQ(dos.err, kNoEnvironmentBytes) << c.why;
    EXPECT_TRUE(dos.writes.empty()) << c.why;
    // All 4 bytes of "A=1\n" are still there: the run gave up before reading input.
    EXPECT_EQ(dos.inputLeft(), 4u) << c.why;
    // Matters most for the row with one allocation: the object was obtained and must be released
    // although its copy failed.
    EXPECT_EQ(dos.liveAllocations(), 0) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unusable,
    testing::Values(
        UnusableCase{"no memory for the object", {}, 0, false, kTheShell},
        UnusableCase{"no memory for the copy", {"-e", "A=1"}, 1, false, kTheShell},
        UnusableCase{"no MCB in front of the parent's block", {"-x", "-e", "A=1"}, -1, true,
                     kTheShell},
        UnusableCase{"the parent's block is free memory", {"-e", "A=1"}, -1, false, kNobody},
        UnusableCase{"the parent's block is the program's", {}, -1, false, kTheProgram}),
    CaseName());

// No arena is built and no allocation succeeds, yet the run ends with 1 and the help, not with 2:
// the help switch is acted on before a block is asked for.
TEST(UnusableHelp, HelpNeedsNoBlock)
{
    SimDos dos;
    dos.failAllocationsAfter(0);
    EXPECT_EQ(runKalvex({"-e", "-?"}), 1);
    EXPECT_EQ(dos.out, kHelpBytes);
    EXPECT_EQ(dos.err, kBannerBytes);
}

}  // namespace
