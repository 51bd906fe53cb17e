// Kalvex at the simulated console: typed lines, queued keys, the screen as
// standard output and error stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"
#include "texts.h"

namespace {

typedef std::vector<std::string> Defs;

const std::string kHint = kHintBytes;

// 41 definitions V01=1 ... V41=41 in the primary shell's block.
Defs manyDefinitions()
{
    Defs defs;
    // 41 is two full pages of 20 and one more, so a listing pauses twice and still has a line left
    // to print.
    for (int i = 1; i <= 41; ++i)
        defs.push_back((i < 10 ? "V0" : "V") + std::to_string(i) + "=" + std::to_string(i));
    return defs;
}

std::string listingOf(const Defs& defs)
{
    std::string s;
    for (const std::string& d : defs)
        s += d + "\r\n";
    return s;
}

class Session : public testing::Test {
protected:
    Session() : arena(buildArena(dos, manyDefinitions()))
    {
        dos.setConsole(true);
        dos.setReadLimit(128);  // the console hands over what was typed
    }
    // Declared before arena: members are built in this order, and buildArena needs a finished
    // machine.
    SimDos dos;
    Arena arena;
};

TEST_F(Session, HintOnceThenAPromptBeforeEveryLine)
{
    dos.setInput("V01?\r\nA=1\r\n\r\nbye\r\n");
    EXPECT_EQ(runKalvex({}), 0);
    // Four lines were typed, so four prompts appear; the empty line and bye print nothing, which
    // leaves the last two prompts side by side.
    EXPECT_EQ(dos.out, std::string(kHint) + ">V01=1\r\n>A=1\r\n>>");
    EXPECT_EQ(dos.err, "");
    EXPECT_EQ(dos.definitionsAt(arena.rootEnv, arena.rootBytes).back(), "A=1");
}

TEST_F(Session, PromptAlsoBeforeTheEndOfInput)
{
    dos.setInput("A=1\r\n\x1A");  // Ctrl-Z on a line of its own
    EXPECT_EQ(runKalvex({"-quiet"}), 0);
    // The second prompt is written before the read that meets Ctrl-Z; -quiet takes away neither
    // the hint nor the prompts here.
    EXPECT_EQ(dos.out, std::string(kHint) + ">A=1\r\n>");
    EXPECT_EQ(dos.writes.size(), 1u);
}

TEST_F(Session, CtrlZAfterTextStillRunsTheLine)
{
    dos.setInput("A=1\x1A");
    EXPECT_EQ(runKalvex({}), 0);
    EXPECT_EQ(dos.out, std::string(kHint) + ">A=1\r\n>");
    EXPECT_EQ(dos.definitionsAt(arena.rootEnv, arena.rootBytes).back(), "A=1");
}

TEST_F(Session, ListingPausesAfterThe20thAnd40thDefinition)
{
    dos.setInput("??\r\nq!\r\n");
    // One key for each of the two pauses, with none left over.
    dos.queueKeys(" x");
    EXPECT_EQ(runKalvex({}), 0);
    // The pause texts go to the error stream, so standard output holds the listing unbroken.
    EXPECT_EQ(dos.out, std::string(kHint) + ">" + listingOf(manyDefinitions()) + ">");
    EXPECT_EQ(dos.err, kPauseBytes + kPauseBytes);
    EXPECT_EQ(dos.keyWaits(), 2);
    EXPECT_EQ(dos.keysLeft(), 0u);
    EXPECT_EQ(dos.keysMissing(), 0);
    EXPECT_TRUE(dos.writes.empty());
}

TEST_F(Session, NothingOfTheConsoleWhenOneHandleIsRedirected)
{
    for (int redirected = kStdIn; redirected <= kStdOut; ++redirected) {
        // This dos hides the fixture's, so each pass starts with empty streams and a key wait
        // count of its own.
        SimDos dos;
        buildArena(dos, manyDefinitions());
        dos.setConsole(true);
        dos.setConsole(redirected, false);
        dos.setInput("??\nq!\n");
        EXPECT_EQ(runKalvex({}), 0);
        EXPECT_EQ(dos.out, listingOf(manyDefinitions()));
        EXPECT_EQ(dos.err, "");
        EXPECT_EQ(dos.keyWaits(), 0);
    }
}

TEST_F(Session, NoHintWithCommandLineMode)
{
    EXPECT_EQ(runKalvex({"-e", "V41?"}), 0);
    EXPECT_EQ(dos.out, "V41=41\r\n");
}

TEST_F(Session, ErrorsReachTheScreen)
{
    dos.setInput(std::string(512, 'x') + "\r\nbye\r\n");
    EXPECT_EQ(runKalvex({"-what"}), 0);
    // Neither the unknown option nor the long line ends the run: the second prompt belongs to bye,
    // and the result is 0.
    EXPECT_EQ(dos.err, unknownOptionBytes("-what") + kLineTooLongBytes);
    EXPECT_EQ(dos.out, std::string(kHint) + ">>");
}

}  // namespace
