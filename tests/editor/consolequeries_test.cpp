// How often a run of Kalvex asks DOS whether a handle is the console
// (INT 21h 4400h), as the simulated DOS counts the queries.
#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

#include "run.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"

namespace {

struct QueryCase {
    const char* why;
    std::vector<std::string> args;
    bool inputIsConsole;  // standard output is the console in every case
    std::string input;
    int pauses;  // of the listing, each taking a key
    int stdinQueries, stdoutQueries;
};
PRINT_CASE_AS_WHY(QueryCase)

class ConsoleQueries : public testing::TestWithParam<QueryCase> {};

TEST_P(ConsoleQueries, AreAskedOncePerRun)
{
    const QueryCase& c = GetParam();
    SimDos dos;
    std::vector<std::string> defs;
    for (int i = 1; i <= 45; ++i)
        defs.push_back("V" + std::to_string(i) + "=" + std::to_string(i));
    buildArena(dos, defs, 1024);
    dos.setConsole(true);
    dos.setConsole(kStdIn, c.inputIsConsole);
    dos.setReadLimit(128);
    dos.setInput(c.input);
    dos.queueKeys("wxyz");

    runKalvex(c.args);
    EXPECT_EQ(dos.keyWaits(), c.pauses) << "the run listed as the case says";
    EXPECT_EQ(dos.consoleQueries(kStdIn), c.stdinQueries);
    EXPECT_EQ(dos.consoleQueries(kStdOut), c.stdoutQueries);
    EXPECT_EQ(dos.consoleQueries(kStdErr), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleQueries,
    testing::Values(
        QueryCase{"prompts and two listings of 45 and 46 at the console", {}, true,
                  "??\nA=1\n??\nbye\n", 4, 1, 1},
        QueryCase{"redirected input: handle 1 is never asked", {}, false, "??\nA=1\n??\nbye\n", 0, 1, 0},
        QueryCase{"a listing after -e", {"-e", "??"}, true, "", 2, 1, 1},
        QueryCase{"help asks nothing", {"-?"}, true, "", 0, 0, 0}),
    CaseName());

}  // namespace
