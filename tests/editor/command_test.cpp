/*
 * Feeds single command lines to interpretCommand over an environment block in simulated DOS memory
 * and checks the result code, the output and the definitions left in the block's copy. A table row
 * takes one path: build the arena, load a ParentEnvBlock from it, pass a writable copy of the
 * line, compare. Separate fixtures cover a block that is too small, the write done by save, and
 * the 511-byte limit on prepend and append. The fixtures hold a RedirectedConsole because the
 * answer askConsole keeps is shared by the whole process and decides whether a listing pauses.
 */
#include "editor/command.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

#include "editor/console.h"
#include "envaccess/envblock.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"
#include "tests/definitions.h"

namespace {

typedef std::vector<std::string> Defs;

const CommandResult QuitDiscard = CommandResult::QuitDiscard;
const CommandResult QuitSave = CommandResult::QuitSave;
const CommandResult Continue = CommandResult::Continue;
// The numbers are part of the documented behaviour.
static_assert((int)QuitDiscard == 0 && (int)QuitSave == 1 && (int)Continue == 2,
              "CommandResult keeps its numbers");

// 11 bytes, so 12 with its terminating zero; the size sums further down start from this.
const Defs kPathOnly = {"PATH=C:\\DOS"};
const Defs kPathTemp = {"PATH=C:\\DOS", "TEMP=C:\\TMP"};

// askConsole keeps its answer for the rest of the run, across tests: every
// test here starts from the answer of a run with both handles redirected,
// whatever test ran before it.
struct RedirectedConsole {
    RedirectedConsole()
    {
        // This machine ends with the constructor, before a test body builds its own SimDos; the
        // answer askConsole took from it stays.
        SimDos dos;
        askConsole();
    }
};

// What showHelp writes, captured on a machine of its own.
std::string helpOutput()
{
    SimDos dos;
    showHelp();
    // Returned by value, since the machine holding the text ends here. The ? row calls this while
    // its own SimDos still exists.
    return dos.out;
}

struct CommandCase {
    const char* why;
    Defs start;
    std::string line;
    CommandResult result;
    // The text <help> stands for whatever showHelp writes; other values are compared as they are.
    std::string out;
    Defs after;  // the local copy afterwards
};

PRINT_CASE_AS_WHY(CommandCase)

class Command : public testing::TestWithParam<CommandCase> {
    // A member is constructed before the test body runs, and googletest makes a new fixture for
    // each row, so no row inherits a console answer from the one before.
    RedirectedConsole console_;
};

TEST_P(Command, HasItsEffect)
{
    const CommandCase& c = GetParam();
    SimDos dos;
    buildArena(dos, c.start);
    ParentEnvBlock block;
    ASSERT_TRUE(block.usable());
    // Forgets what was logged while the arena and the block were set up, so that the check on
    // writes below speaks of the command alone.
    dos.clearLog();

    // The row is const, but interpretCommand takes a writable line. For the empty row &line[0]
    // points at the string's terminating zero, which makes it a valid empty C string.
    std::string line = c.line;
    EXPECT_EQ(interpretCommand(&block, &line[0]), c.result) << c.why;
    EXPECT_EQ(dos.out, c.out == "<help>" ? helpOutput() : c.out) << c.why;
    EXPECT_EQ(dos.err, "") << c.why;
    EXPECT_EQ(definitionsOf(block), c.after) << c.why;
    EXPECT_TRUE(dos.writes.empty()) << c.why;  // only "save" reaches DOS memory
    EXPECT_EQ(dos.keyWaits(), 0) << c.why;
}

// A row whose command prints nothing and leaves the copy as it started. It also serves the
// quitting words: bye only returns QuitSave and writes nothing itself, so saving is left to the
// caller.
CommandCase unchanged(const char* why, const char* line, CommandResult result = Continue,
                      const Defs& start = kPathOnly)
{
    return CommandCase{why, start, line, result, "", start};
}

INSTANTIATE_TEST_SUITE_P(
    Words, Command,
    testing::Values(unchanged("bye quits with saving", "bye", QuitSave),
                    unchanged("BYE in capitals", "BYE", QuitSave),
                    unchanged("Bye mixed, blanks and tabs in front", " \t Bye", QuitSave),
                    unchanged("a blank after bye makes it no word", "bye "),
                    unchanged("q! quits without saving", "q!", QuitDiscard),
                    unchanged("Q! in capitals, after a tab", "\tQ!", QuitDiscard),
                    unchanged("a blank after q! makes it no word", "q! "),
                    unchanged("a blank after save makes it no word", "save "),
                    unchanged("a blank after ? makes it no word", "? "),
                    unchanged("byebye is no word", "byebye"), unchanged("empty line", ""),
                    unchanged("blanks and tabs alone", " \t  \t"),
                    unchanged("help is no command", "help"),
                    unchanged("exit is no command", "exit"),
                    unchanged("set PATH is no command", "set PATH"),
                    unchanged("comment", "# a remark"),
                    unchanged("a comment holding = changes nothing", "#PATH="),
                    unchanged("a comment after blanks", "   #PATH=C:\\BIN"),
                    CommandCase{"? shows the help", kPathOnly, " ?", Continue, "<help>", kPathOnly},
                    CommandCase{"?? lists the copy", kPathTemp, "??", Continue,
                                "PATH=C:\\DOS\r\nTEMP=C:\\TMP\r\n", kPathTemp}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Queries, Command,
    testing::Values(CommandCase{"lookup without case, shown as stored",
                                {"Path=C:\\DOS"},
                                "path?",
                                Continue,
                                "Path=C:\\DOS\r\n",
                                {"Path=C:\\DOS"}},
                    unchanged("undefined name shows nothing", "TEMP?"),
                    CommandCase{"only the name before = counts", kPathOnly, "PATH=C:\\BIN?",
                                Continue, "PATH=C:\\DOS\r\n", kPathOnly},
                    unchanged("a blank before ? belongs to the name", "PATH ?"),
                    unchanged("??? asks for the name ??", "???"),
                    CommandCase{"??? finds a definition named ??",
                                {"PATH=C:\\DOS", "?\?=x"},
                                "???",
                                Continue,
                                "?\?=x\r\n",
                                {"PATH=C:\\DOS", "?\?=x"}},
                    CommandCase{
                        "a two-character query", {"A=1"}, "a?", Continue, "A=1\r\n", {"A=1"}},
                    CommandCase{"double-byte bytes shown as stored",
                                {"\x8A\xBF=\x82\xA0"},
                                "\x8A\xBF?",
                                Continue,
                                "\x8A\xBF=\x82\xA0\r\n",
                                {"\x8A\xBF=\x82\xA0"}}),
    CaseName());

// Nothing after the first = means removal, and this is decided before a + is given any meaning. So
// "+PATH=" removes a definition named +PATH and leaves PATH+ alone. A removal prints nothing,
// whether or not the name was found.
INSTANTIATE_TEST_SUITE_P(
    Removals, Command,
    testing::Values(
        CommandCase{"NAME= removes", kPathTemp, "path=", Continue, "", {"TEMP=C:\\TMP"}},
        unchanged("removing an undefined name", "TEMP="),
        unchanged("+PATH= removes the name +PATH", "+PATH="),
        unchanged("PATH+= removes the name PATH+", "PATH+="),
        CommandCase{"+PATH= does remove a definition named +PATH",
                    {"+PATH=x", "PATH+=y"},
                    "+PATH=",
                    Continue,
                    "",
                    {"PATH+=y"}},
        CommandCase{"a lone = removes the empty name",
                    {"=x", "PATH=C:\\DOS"},
                    "=",
                    Continue,
                    "",
                    kPathOnly}),
    CaseName());

// A successful assignment shows the stored definition. The line is split at the first =, so "A=="
// stores the value "=" instead of removing A. Replacing deletes the old definition and adds the
// new one at the end, hence TEMP before PATH in the first row. The double-byte literals are
// written in two pieces because a and A are hex digits and would be read as part of the \x40
// escape.
INSTANTIATE_TEST_SUITE_P(
    Assignments, Command,
    testing::Values(
        CommandCase{"the name is upper-cased, the value keeps its case, the definition moves "
                    "to the end",
                    kPathTemp,
                    "path=c:\\dos",
                    Continue,
                    "PATH=c:\\dos\r\n",
                    {"TEMP=C:\\TMP", "PATH=c:\\dos"}},
        CommandCase{"a blank belongs to the name",
                    kPathOnly,
                    "set PATH=C:\\BIN",
                    Continue,
                    "SET PATH=C:\\BIN\r\n",
                    {"PATH=C:\\DOS", "SET PATH=C:\\BIN"}},
        CommandCase{"a one-blank value", kPathOnly, "PATH= ", Continue, "PATH= \r\n", {"PATH= "}},
        CommandCase{"the value =", kPathOnly, "A==", Continue, "A==\r\n", {"PATH=C:\\DOS", "A=="}},
        CommandCase{
            "the empty name", kPathOnly, "=abc", Continue, "=abc\r\n", {"PATH=C:\\DOS", "=abc"}},
        CommandCase{"leading blanks go, trailing ones stay",
                    kPathOnly,
                    " \tA=1 2 ",
                    Continue,
                    "A=1 2 \r\n",
                    {"PATH=C:\\DOS", "A=1 2 "}},
        CommandCase{"a double-byte blank is part of the name",
                    kPathOnly,
                    "\x81\x40"
                    "a=1",
                    Continue,
                    "\x81\x40"
                    "A=1\r\n",
                    {"PATH=C:\\DOS",
                     "\x81\x40"
                     "A=1"}}),
    CaseName());

// Unlike an assignment, these forms print nothing and do not create a missing name. The name must
// match whole, so "PAT+=x" does not touch PATH. A leading + is considered before a += inside the
// line: "+PATH+=X" looks for the name "PATH+", finds none and changes nothing. The changed
// definition moves to the end of the list.
INSTANTIATE_TEST_SUITE_P(
    PrependAndAppend, Command,
    testing::Values(CommandCase{"prepend: text, then the old value",
                                kPathTemp,
                                "+path=C:\\BIN;",
                                Continue,
                                "",
                                {"TEMP=C:\\TMP", "PATH=C:\\BIN;C:\\DOS"}},
                    CommandCase{"prepend keeps further = in the text",
                                kPathOnly,
                                "+PATH=A=B;",
                                Continue,
                                "",
                                {"PATH=A=B;C:\\DOS"}},
                    CommandCase{"append: the old definition, then the text",
                                kPathTemp,
                                "PATH+=;C:\\UTIL",
                                Continue,
                                "",
                                {"TEMP=C:\\TMP", "PATH=C:\\DOS;C:\\UTIL"}},
                    CommandCase{"append with lower-case name",
                                kPathOnly,
                                " path+=;X",
                                Continue,
                                "",
                                {"PATH=C:\\DOS;X"}},
                    unchanged("+PATH+=X is a prepend for PATH+", "+PATH+=X"),
                    unchanged("prepend for an undefined name", "+TEMP=C:\\TMP"),
                    unchanged("append for an undefined name", "TEMP+=C:\\TMP"),
                    unchanged("append for a prefix of a stored name", "PAT+=x"),
                    CommandCase{"append with no text is a removal of NAME+",
                                {"PATH=C:\\DOS", "PATH+=y"},
                                "PATH+=",
                                Continue,
                                "",
                                kPathOnly}),
    CaseName());

// A new definition that does not fit into the block.
class CommandFit : public testing::Test {
    RedirectedConsole console_;
};

TEST_F(CommandFit, AssignmentThatDoesNotFitShowsWhatIsStored)
{
    SimDos dos;
    buildArena(dos, kPathOnly, 32);  // 20 bytes free
    ParentEnvBlock block;
    // 31 bytes; with its own zero and the zero that ends the list it needs 33 of the 32, even with
    // the old PATH gone. The old definition must survive, and is what gets shown.
    char tooLong[] = "PATH=C:\\DOS;C:\\BIN;C:\\UTIL;C:\\X";
    EXPECT_EQ(interpretCommand(&block, tooLong), Continue);
    EXPECT_EQ(dos.out, "PATH=C:\\DOS\r\n");
    EXPECT_EQ(definitionsOf(block), kPathOnly);

    dos.out.clear();
    // 20 bytes, and 21 with the zero: beside the 12 of PATH and the final zero that makes 34 of
    // 32. No TEMP is stored, so there is nothing to show.
    char newName[] = "TEMP=C:\\TEMP\\FILES\\X";
    EXPECT_EQ(interpretCommand(&block, newName), Continue);
    EXPECT_EQ(dos.out, "");
    EXPECT_EQ(definitionsOf(block), kPathOnly);
}

class CommandSave : public testing::Test {
    RedirectedConsole console_;
};

TEST_F(CommandSave, WritesTheWholeBlockAtOnce)
{
    SimDos dos;
    Arena arena = buildArena(dos, kPathOnly, 64);
    ParentEnvBlock block;
    dos.clearLog();
    char assign[] = "A=1";
    char save[] = "SAVE";
    interpretCommand(&block, assign);
    EXPECT_TRUE(dos.writes.empty());
    EXPECT_EQ(interpretCommand(&block, save), Continue);
    // One write from offset 0 over all 64 bytes, although the two definitions and the final zero
    // fill only 12 + 4 + 1 = 17.
    ASSERT_EQ(dos.writes.size(), 1u);
    EXPECT_EQ(dos.writes[0].address, SimDos::linear(arena.rootEnv, 0));
    EXPECT_EQ(dos.writes[0].length, 64u);
    EXPECT_EQ(dos.definitionsAt(arena.rootEnv, 64), (Defs{"PATH=C:\\DOS", "A=1"}));
    // The output comes from the assignment; save itself prints nothing.
    EXPECT_EQ(dos.out, "A=1\r\n");
}

// Prepend and append cut what they add so that the new definition has at
// most 511 bytes.
struct CutCase {
    const char* why;
    Defs start;
    std::string line;
    Defs after;
};

PRINT_CASE_AS_WHY(CutCase)

class CommandCut : public testing::TestWithParam<CutCase> {
    RedirectedConsole console_;
};

TEST_P(CommandCut, KeepsTheWorkingBufferLimit)
{
    const CutCase& c = GetParam();
    SimDos dos;
    // Large enough for the longest row, so whatever is missing afterwards was cut by the 511-byte
    // limit and not by a full block.
    buildArena(dos, c.start, 2048);
    ParentEnvBlock block;
    std::string line = c.line;
    EXPECT_EQ(interpretCommand(&block, &line[0]), Continue) << c.why;
    EXPECT_EQ(dos.out, "") << c.why;
    EXPECT_EQ(definitionsOf(block), c.after) << c.why;
}

// Filler for the text a command adds; z below fills values already stored.
std::string a(size_t n) { return std::string(n, 'a'); }
std::string z(size_t n) { return std::string(n, 'z'); }
// n double-byte characters.
std::string kana(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += "\x82\xA0";
    return s;
}

// The limit counts name, = and value. "PATH=" and 502 added bytes make 507, which leaves 4 for
// "C:\D"; with 500 added, the 6 bytes of "C:\DOS" just fit. After "PATH=C:\DOSx" 499 bytes remain:
// 249 pairs and half of the next. A definition of exactly 511 bytes gains nothing but still moves
// to the end, while one of 605 stays in its place. A name of 510 plus = fills the buffer; with 511
// it would need 512, and nothing is changed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandCut,
    testing::Values(
        CutCase{"prepend: the old value is cut",
                kPathOnly,
                "+PATH=" + a(502),
                {"PATH=" + a(502) + "C:\\D"}},
        CutCase{"prepend: the text fills the buffer, no old value left",
                kPathOnly,
                "+PATH=" + a(600),
                {"PATH=" + a(506)}},
        CutCase{"prepend: an exact fit keeps all",
                kPathOnly,
                "+PATH=" + a(500),
                {"PATH=" + a(500) + "C:\\DOS"}},
        CutCase{"append: the text is cut", kPathOnly, "PATH+=" + a(600), {"PATH=C:\\DOS" + a(500)}},
        CutCase{"append: a double-byte character on the limit keeps its first byte",
                kPathOnly,
                "PATH+=x" + kana(250),
                {"PATH=C:\\DOSx" + kana(249) + "\x82"}},
        CutCase{"append to a definition of exactly 511 bytes adds nothing",
                {"LONG=" + z(506), "A=1"},
                "LONG+=x",
                {"A=1", "LONG=" + z(506)}},
        CutCase{"append to a definition too long for the buffer changes nothing",
                {"LONG=" + z(600), "A=1"},
                "LONG+=x",
                {"LONG=" + z(600), "A=1"}},
        CutCase{"prepend: a stored name of 510 bytes leaves room for its = only",
                {std::string(510, 'N') + "=v", "A=1"},
                "+" + std::string(510, 'N') + "=x",
                {"A=1", std::string(510, 'N') + "="}},
        CutCase{"prepend: a stored name too long for the buffer changes nothing",
                {std::string(511, 'N') + "=v", "A=1"},
                "+" + std::string(511, 'N') + "=x",
                {std::string(511, 'N') + "=v", "A=1"}}),
    CaseName());

}  // namespace
