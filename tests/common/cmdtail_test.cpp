/*
 * Feeds raw command tails to splitCommandTail and compares the arguments it yields. The table
 * covers separators, quotes, backslashes, double-byte characters and the CR that ends a tail; a
 * separate test covers the limit on the number of arguments.
 */
#include "common/cmdtail.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

struct TailCase {
    const char* why;
    std::string tail;
    std::vector<std::string> args;
};
PRINT_CASE_AS_WHY(TailCase)

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, SplitsIntoArguments)
{
    const TailCase& c = GetParam();
    // One byte more than the tail is enough even where quotes split words: ab"cd ef"gh has 11
    // bytes and yields 3 + 6 + 3 = 12 with the terminators. The X filling exposes a terminator
    // that was not written.
    std::vector<char> storage(c.tail.size() + 1, 'X');
    char* args[64];
    uint16_t n = splitCommandTail(c.tail.data(), (uint16_t)c.tail.size(), storage.data(), args, 64);
    // Only the first n pointers are set, so the rest of args must not be read.
    std::vector<std::string> got(args, args + n);
    EXPECT_EQ(got, c.args) << c.why;
}

// In the double-byte cases the byte 5Ch belongs to the character begun by the byte before it.
// Taken as a backslash, it would make the quote behind it literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandTail,
    testing::Values(
        TailCase{"empty tail", "", {}},
        TailCase{"blanks only", "  \t ", {}},
        TailCase{"blanks and tabs separate", " -e\tPATH+=;C:\\BIN  x", {"-e", "PATH+=;C:\\BIN", "x"}},
        TailCase{"quotes group blanks", "-e \"A=1 2\"", {"-e", "A=1 2"}},
        TailCase{"a quote ends the argument in progress", "ab\"cd ef\"gh", {"ab", "cd ef", "gh"}},
        TailCase{"an empty pair yields nothing", "a \"\" b", {"a", "b"}},
        TailCase{"an open quote runs to the end", "\"a b", {"a b"}},
        TailCase{"backslash quote is a literal quote", "A=\\\"x\\\"", {"A=\"x\""}},
        TailCase{"literal quote inside quotes", "\"a \\\" b\"", {"a \" b"}},
        TailCase{"other backslashes stay", "C:\\DOS\\ x\\", {"C:\\DOS\\", "x\\"}},
        TailCase{"a backslash as second byte of a double-byte character",
                 "\x95\x5C\"a b\"", {"\x95\x5C", "a b"}},
        TailCase{"so is one before a lone quote, which opens a stretch",
                 "\x81\\\"x y", {"\x81\\", "x y"}},
        TailCase{"a CR counted in the length is no part of the last argument", "-e A=1\r",
                 {"-e", "A=1"}},
        TailCase{"nothing after the first CR is read", "a b\rc \rd", {"a", "b"}},
        TailCase{"a CR ends an open quote", "\"a b\r c\"", {"a b"}},
        TailCase{"a backslash before the CR stays", "C:\\\r\"", {"C:\\"}},
        TailCase{"a tail that begins with its CR is empty", "\r-e x", {}}), CaseName());

TEST(CommandTail, StopsAtTheArgumentLimit)
{
    const char tail[] = "a b c d";
    char storage[sizeof tail];
    char* args[2];
    // 7 is the length without the terminator. Two of the four arguments fit, and the second must
    // end at "b" instead of running on into the rest.
    EXPECT_EQ(splitCommandTail(tail, 7, storage, args, 2), 2);
    EXPECT_STREQ(args[1], "b");
}
