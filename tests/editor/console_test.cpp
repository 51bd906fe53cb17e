/*
 * Checks what the console functions write, to which stream, and when they prompt or pause. Each
 * test creates a SimDos, sets which handles are the console where that matters, and calls
 * askConsole before showPrompt or listEntries, since these go by the answer it kept. A changed
 * handle therefore counts only after a new askConsole.
 */
#include "editor/console.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>

#include "simdos/simdos.h"
#include "texts.h"

namespace {

TEST(Banner, IsTwoLinesOnTheErrorStream)
{
    SimDos dos;
    showBanner();
    EXPECT_EQ(dos.out, "");
    EXPECT_EQ(dos.err, kBannerBytes);
}

TEST(Help, IsNineteenLinesAndAnEmptyOneOnStandardOutput)
{
    SimDos dos;
    showHelp();
    EXPECT_EQ(dos.err, "");
    EXPECT_EQ(dos.out, kHelpBytes);
    int lines = 0;
    // Continues two bytes on, past the CR LF just found, so each line end is counted once.
    for (size_t p = dos.out.find("\r\n"); p != std::string::npos; p = dos.out.find("\r\n", p + 2))
        ++lines;
    // Nineteen lines of text and the empty one.
    EXPECT_EQ(lines, 20);
    EXPECT_EQ(dos.out.substr(dos.out.size() - 4), "\r\n\r\n");
}

struct PromptCase {
    const char* why;
    bool input, output;  // the handle is the console
    const char* prompt;
};
PRINT_CASE_AS_WHY(PromptCase)

class Prompt : public testing::TestWithParam<PromptCase> {};

TEST_P(Prompt, ShowsOnlyAtTheConsole)
{
    const PromptCase& c = GetParam();
    SimDos dos;
    // Both handles are set before askConsole, which keeps what it finds for showPrompt.
    dos.setConsole(kStdIn, c.input);
    dos.setConsole(kStdOut, c.output);
    askConsole();
    showPrompt();
    EXPECT_EQ(dos.out, c.prompt);
    EXPECT_EQ(dos.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Prompt,
                         testing::Values(PromptCase{"both at the console", true, true, ">"},
                                         PromptCase{"input redirected", false, true, ""},
                                         PromptCase{"output redirected", true, false, ""},
                                         PromptCase{"both redirected", false, false, ""}),
                         CaseName());

// A definition list of n definitions V1=1, V2=2, ...; the definitions and
// their listing.
struct List {
    std::string block;
    std::string listing;
};

List makeList(int n)
{
    List l;
    for (int i = 1; i <= n; ++i) {
        std::string d = "V" + std::to_string(i) + "=" + std::to_string(i);
        l.block += d + '\0';
        l.listing += d + "\r\n";
    }
    // The empty string that ends the list. For n = 0 it is the whole block.
    l.block += '\0';
    return l;
}

struct ListCase {
    const char* why;
    int definitions;
    bool console;  // both handles the console
    int pauses;
};
PRINT_CASE_AS_WHY(ListCase)

class Listing : public testing::TestWithParam<ListCase> {};

TEST_P(Listing, PausesAfterEveryTwentiethDefinitionAtTheConsole)
{
    const ListCase& c = GetParam();
    SimDos dos;
    dos.setConsole(c.console);
    askConsole();
    // Three keys cover the longest console row: 60 definitions pause 60 / 20 = 3 times.
    dos.queueKeys("abc");
    List l = makeList(c.definitions);
    listEntries(l.block.data());
    EXPECT_EQ(dos.out, l.listing);
    std::string pauses;
    for (int i = 0; i < c.pauses; ++i)
        pauses += kPauseBytes;
    // Pauses go to the error stream, so the listing on standard output stays unbroken.
    EXPECT_EQ(dos.err, pauses);
    EXPECT_EQ(dos.keyWaits(), c.pauses);
    EXPECT_EQ(dos.keysLeft(), 3u - c.pauses);  // each pause consumes one key
}

INSTANTIATE_TEST_SUITE_P(Cases, Listing,
                         testing::Values(ListCase{"an empty list", 0, true, 0},
                                         ListCase{"19 give no pause", 19, true, 0},
                                         ListCase{"20 pause once, after the last", 20, true, 1},
                                         ListCase{"21", 21, true, 1}, ListCase{"39", 39, true, 1},
                                         ListCase{"40 pause twice", 40, true, 2},
                                         ListCase{"41 pause twice", 41, true, 2},
                                         ListCase{"60 pause three times", 60, true, 3},
                                         ListCase{"41 redirected never pause", 41, false, 0}),
                         CaseName());

TEST(Listing, NeverPausesWithOneHandleRedirected)
{
    // Relies on kStdIn and kStdOut being neighbours: one pass redirects input, the other output.
    for (int redirected = kStdIn; redirected <= kStdOut; ++redirected) {
        SimDos dos;
        dos.setConsole(true);
        dos.setConsole(redirected, false);
        askConsole();
        List l = makeList(41);
        listEntries(l.block.data());
        EXPECT_EQ(dos.out, l.listing);
        EXPECT_EQ(dos.err, "");
        EXPECT_EQ(dos.keyWaits(), 0);
    }
}

TEST(Listing, CountsFromZeroInEveryCall)
{
    SimDos dos;
    dos.setConsole(true);
    askConsole();
    // Two listings of 15 make 30; a count carried over from the first call would pause within the
    // second.
    List l = makeList(15);
    listEntries(l.block.data());
    listEntries(l.block.data());
    EXPECT_EQ(dos.out, l.listing + l.listing);
    EXPECT_EQ(dos.keyWaits(), 0);
}

TEST(Listing, WritesDefinitionsByteForByte)
{
    SimDos dos;
    // The last \0 ends the second definition; the zero the compiler adds to the literal is the
    // empty string that ends the list.
    const char list[] = "path=\x8A\xBF\x82\xA0;C:\\\0\x81\x40=\x81\x60\0";
    askConsole();
    listEntries(list);
    EXPECT_EQ(dos.out, "path=\x8A\xBF\x82\xA0;C:\\\r\n\x81\x40=\x81\x60\r\n");
}

}  // namespace
