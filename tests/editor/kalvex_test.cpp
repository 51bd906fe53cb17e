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
const Defs kRootStart = {"PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM"};

enum Target { kParent, kRoot };

struct RunCase {
    const char* why;
    std::vector<std::string> args;
    std::string input;  // redirected standard input
    int exitCode;
    std::string out;
    std::string err;
    Target target;  // the block the run works on
    bool saved;     // the target block written back, whole
    Defs after;     // the target block in DOS memory afterwards
};

PRINT_CASE_AS_WHY(RunCase)

class Program : public testing::TestWithParam<RunCase> {
protected:
    Program()
    {
        arena = buildSecondaryArena(dos, kRootStart, kParentStart);
    }
    SimDos dos;
    Arena arena;
};

TEST_P(Program, EndsAsExpected)
{
    const RunCase& c = GetParam();
    dos.setInput(c.input);
    std::string rootBefore = dos.bytesAt(arena.rootEnv, 0, arena.rootBytes);
    std::string parentBefore = dos.bytesAt(arena.parentEnv, 0, arena.parentBytes);

    EXPECT_EQ(runKalvex(c.args), c.exitCode) << c.why;
    EXPECT_EQ(dos.out, c.out) << c.why;
    EXPECT_EQ(dos.err, c.err) << c.why;

    Segment env = c.target == kRoot ? arena.rootEnv : arena.parentEnv;
    uint16_t bytes = c.target == kRoot ? arena.rootBytes : arena.parentBytes;
    EXPECT_EQ(dos.writes.empty(), !c.saved) << c.why;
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
    EXPECT_EQ(dos.keyWaits(), 0) << c.why;
    EXPECT_EQ(dos.liveAllocations(), 0) << c.why;  // the block was deleted
}

const std::string kHelpRun = kHelpBytes;
const std::string kBannerRun = kBannerBytes;
const std::string kMissing = kMissingBytes;

std::string unknown(const std::string& a) { return unknownOptionBytes(a); }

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

RunCase help(const char* why, std::vector<std::string> args)
{
    return RunCase{why, args, "A=1\n", 1, kHelpRun, kBannerRun, kParent, false, {}};
}

INSTANTIATE_TEST_SUITE_P(Help, Program,
                         testing::Values(help("-? alone", {"-?"}), help("/h", {"/h"}),
                                         help("-H", {"-H"}),
                                         help("after unknown options and -e, nothing else is done",
                                              {"-x", "-e", "A=1", "/?"}),
                                         help("-e -h shows the help", {"-e", "-h"}),
                                         help("before -root", {"-?", "-root"})),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Program,
    testing::Values(
        RunCase{"-e A=1 stores, shows and saves",
                {"-e", "A=1"},
                "",
                0,
                "A=1\r\n",
                "",
                kParent,
                true,
                parentWith("A=1")},
        RunCase{"-e -root A=1 is -root -e A=1",
                {"-e", "-root", "A=1"},
                "",
                0,
                "A=1\r\n",
                "",
                kRoot,
                true,
                rootWith("A=1")},
        RunCase{"-root -e A=1",
                {"-root", "-e", "A=1"},
                "",
                0,
                "A=1\r\n",
                "",
                kRoot,
                true,
                rootWith("A=1")},
        RunCase{"/root and /e",
                {"/root", "/e", "path+=;C:\\BIN"},
                "",
                0,
                "",
                "",
                kRoot,
                true,
                {"COMSPEC=Z:\\COMMAND.COM", "PATH=Z:\\;C:\\BIN"}},
        RunCase{"-quiet changes nothing",
                {"-quiet", "-e", "A=1"},
                "",
                0,
                "A=1\r\n",
                "",
                kParent,
                true,
                parentWith("A=1")},
        RunCase{"-e -root has no command", {"-e", "-root"}, "", 1, "", kMissing, kRoot, false, {}},
        RunCase{"-e /root has no command", {"-e", "/root"}, "", 1, "", kMissing, kRoot, false, {}},
        RunCase{
            "-e -quiet has no command", {"-e", "-quiet"}, "", 1, "", kMissing, kParent, false, {}},
        RunCase{"-e alone", {"-e"}, "A=1\n", 1, "", kMissing, kParent, false, {}},
        RunCase{"-e ? shows the help without banner, then saves",
                {"-e", "?"},
                "",
                0,
                kHelpRun,
                "",
                kParent,
                true,
                kParentStart},
        RunCase{"-e -e executes -e, which is ignored",
                {"-e", "-e"},
                "",
                0,
                "",
                "",
                kParent,
                true,
                kParentStart},
        RunCase{"only one command per -e",
                {"-e", "A=1", "B=2"},
                "",
                0,
                "A=1\r\n",
                unknown("B=2"),
                kParent,
                true,
                parentWith("A=1")},
        RunCase{"a second -e",
                {"-e", "A=1", "-e", "B=2"},
                "",
                0,
                "A=1\r\nB=2\r\n",
                "",
                kParent,
                true,
                {"PATH=C:\\DOS", "PROMPT=$P$G", "A=1", "B=2"}},
        RunCase{"a trailing -e discards the edits",
                {"-e", "A=1", "-e"},
                "",
                1,
                "A=1\r\n",
                kMissing,
                kParent,
                false,
                {}},
        RunCase{"q! ends pass 3 before the trailing -e",
                {"-e", "A=1", "-e", "q!", "-e"},
                "",
                0,
                "A=1\r\n",
                "",
                kParent,
                false,
                {}},
        RunCase{"bye ends pass 3: A=1 is neither run nor reported",
                {"-e", "bye", "A=1"},
                "",
                0,
                "",
                "",
                kParent,
                true,
                kParentStart},
        RunCase{"save then q! keeps what save wrote",
                {"-e", "A=1", "-e", "save", "-e", "B=2", "-e", "q!"},
                "",
                0,
                "A=1\r\nB=2\r\n",
                "",
                kParent,
                true,
                parentWith("A=1")},
        RunCase{"an empty argument before the command is skipped",
                {"-e", "", "A=1"},
                "",
                0,
                "A=1\r\n",
                "",
                kParent,
                true,
                parentWith("A=1")},
        RunCase{"no standard input is read with -e",
                {"-e", "A=1"},
                "B=2\n",
                0,
                "A=1\r\n",
                "",
                kParent,
                true,
                parentWith("A=1")}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Options, Program,
    testing::Values(RunCase{"A=1 without -e is an unknown option, then input is read",
                            {"A=1"},
                            "",
                            0,
                            "",
                            unknown("A=1"),
                            kParent,
                            true,
                            kParentStart},
                    RunCase{"case counts: -E, -ROOT, -Quiet are unknown; the parent is the target",
                            {"-E", "-ROOT", "-Quiet"},
                            "B=2\n",
                            0,
                            "B=2\r\n",
                            unknown("-E") + unknown("-ROOT") + unknown("-Quiet"),
                            kParent,
                            true,
                            parentWith("B=2")},
                    RunCase{"a lone - or / is no help switch",
                            {"-", "/"},
                            "",
                            0,
                            "",
                            unknown("-") + unknown("/"),
                            kParent,
                            true,
                            kParentStart},
                    RunCase{"-hh and -help are no help switches",
                            {"-hh", "-help"},
                            "",
                            0,
                            "",
                            unknown("-hh") + unknown("-help"),
                            kParent,
                            true,
                            kParentStart},
                    RunCase{"empty arguments are skipped",
                            {"", "-root", ""},
                            "",
                            0,
                            "",
                            "",
                            kRoot,
                            true,
                            kRootStart}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Input, Program,
    testing::Values(RunCase{"empty input writes the unchanged block back",
                            {},
                            "",
                            0,
                            "",
                            "",
                            kParent,
                            true,
                            kParentStart},
                    RunCase{"every line is a command; no hint, no prompt",
                            {},
                            "A=1\npath?\n??\n",
                            0,
                            "A=1\r\nPATH=C:\\DOS\r\nPATH=C:\\DOS\r\nPROMPT=$P$G\r\nA=1\r\n",
                            "",
                            kParent,
                            true,
                            parentWith("A=1")},
                    RunCase{"CR LF line ends give the same commands",
                            {},
                            "A=1\r\npath?\r\n",
                            0,
                            "A=1\r\nPATH=C:\\DOS\r\n",
                            "",
                            kParent,
                            true,
                            parentWith("A=1")},
                    RunCase{"a last line without line feed",
                            {"-root"},
                            "A=1\nB=2",
                            0,
                            "A=1\r\nB=2\r\n",
                            "",
                            kRoot,
                            true,
                            {"PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM", "A=1", "B=2"}},
                    RunCase{"q! discards and ends the loop",
                            {},
                            "A=1\nq!\nB=2\n",
                            0,
                            "A=1\r\n",
                            "",
                            kParent,
                            false,
                            {}},
                    RunCase{"bye saves and ends the loop",
                            {},
                            "A=1\nBYE\nB=2\n",
                            0,
                            "A=1\r\n",
                            "",
                            kParent,
                            true,
                            parentWith("A=1")},
                    RunCase{"save, then q!",
                            {},
                            "A=1\nsave\nB=2\nq!\n",
                            0,
                            "A=1\r\nB=2\r\n",
                            "",
                            kParent,
                            true,
                            parentWith("A=1")},
                    RunCase{"1Ah ends input; its line still runs",
                            {},
                            "A=1\nB=2\x1A"
                            "C=3\n",
                            0,
                            "A=1\r\nB=2\r\n",
                            "",
                            kParent,
                            true,
                            {"PATH=C:\\DOS", "PROMPT=$P$G", "A=1", "B=2"}},
                    RunCase{"a line of 511 bytes runs",
                            {"-root"},
                            "B=" + std::string(509, 'y') + "\n",
                            0,
                            "B=" + std::string(509, 'y') + "\r\n",
                            "",
                            kRoot,
                            true,
                            rootWith("B=" + std::string(509, 'y'))},
                    RunCase{"a longer line is skipped whole, with one message",
                            {"-root"},
                            "B=" + std::string(510, 'y') + "\nA=1\n",
                            0,
                            "A=1\r\n",
                            kLineTooLongBytes,
                            kRoot,
                            true,
                            rootWith("A=1")},
                    RunCase{"a long q! line does not quit",
                            {},
                            std::string(600, ' ') + "q!\nA=1\n",
                            0,
                            "A=1\r\n",
                            kLineTooLongBytes,
                            kParent,
                            true,
                            parentWith("A=1")}),
    CaseName());

// The environment block cannot be used: a message, no write, exit code 2.
enum BlockOwner { kTheShell, kNobody, kTheProgram };

struct UnusableCase {
    const char* why;
    std::vector<std::string> args;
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
    if (c.damageMcb)
        dos.byteAt((Segment)(arena.parentEnv - 1), 0) = 0;
    if (c.owner != kTheShell)
        dos.pokeWord((Segment)(arena.parentEnv - 1), 1, c.owner == kNobody ? 0 : arena.programPsp);
    dos.failAllocationsAfter(c.allocations);
    dos.setInput("A=1\n");

    EXPECT_EQ(runKalvex(c.args), 2) << c.why;
    EXPECT_EQ(dos.out, "") << c.why;
    EXPECT_EQ(dos.err, kNoEnvironmentBytes) << c.why;
    EXPECT_TRUE(dos.writes.empty()) << c.why;
    EXPECT_EQ(dos.inputLeft(), 4u) << c.why;
    EXPECT_EQ(dos.liveAllocations(), 0) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unusable,
    testing::Values(UnusableCase{"no memory for the object", {}, 0, false, kTheShell},
                    UnusableCase{"no memory for the copy", {"-e", "A=1"}, 1, false, kTheShell},
                    UnusableCase{
                        "no MCB in front of the parent's block", {"-x", "-e", "A=1"}, -1, true, kTheShell},
                    UnusableCase{"the parent's block is free memory", {"-e", "A=1"}, -1, false, kNobody},
                    UnusableCase{"the parent's block is the program's", {}, -1, false, kTheProgram}),
    CaseName());

TEST(UnusableHelp, HelpNeedsNoBlock)
{
    SimDos dos;
    dos.failAllocationsAfter(0);
    EXPECT_EQ(runKalvex({"-e", "-?"}), 1);
    EXPECT_EQ(dos.out, kHelpBytes);
    EXPECT_EQ(dos.err, kBannerBytes);
}

}  // namespace
