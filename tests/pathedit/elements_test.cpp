#include <gtest/gtest.h>

#include "tests/casename.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "pathedit/elements.h"
#include "simdos/simdos.h"
#include "tests/pathedit/pathtest.h"
#include "tests/shiftjis.h"

namespace {

struct FindCase {
    const char* why;
    std::string text;
    std::string pattern;
    int offset;
};

PRINT_CASE_AS_WHY(FindCase)

class FindIgnoreCase : public testing::TestWithParam<FindCase> {};

TEST_P(FindIgnoreCase, ComparesFoldedCharacters)
{
    const FindCase& c = GetParam();
    SimDos dos;
    EXPECT_EQ(findIgnoreCase(c.text.c_str(), c.pattern.c_str()), c.offset);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindIgnoreCase, testing::ValuesIn(std::vector<FindCase>{
    {"the text's letters folded", "C:\\DOS;c:\\bin", "C:\\BIN", 7},
    {"the pattern's full-width letters folded", sjis("C:\\ＢＩＮ"), sjis("c:\\ｂｉｎ"), 0},
    {"ヂ is not ア: its second byte is no letter", sjis("ヂ"), "\x83\x41", -1},
    {"no match inside a double-byte character", sjis("表"), "\\", -1},
    {"absent", "C:\\DOS", "C:\\BIN", -1},
    {"the text's full-width letters folded", sjis("c:\\ｂｉｎ"), sjis("C:\\ＢＩＮ"), 0},
    {"a second byte folds only behind 82h", "\x83\x81", "\x83\x60", -1},
    {"half-width katakana is one byte: the a behind it folds", sjis("ｱa"), sjis("ｱA"), 0},
    {"a lead byte that ends the pattern takes any second byte", "X\x82\x81", "x\x82", 0},
    {"a lead byte that ends the text matches no character", "x\x82", "X\x82\x60", -1},
    {"a second byte 61h behind 82h is no letter a", "\x82\x61;A", "a", 3},
}), CaseName());

TEST(FindIgnoreCaseMemory, NeedsNoMemory)
{
    SimDos dos;
    dos.failAllocationsAfter(0);
    EXPECT_EQ(findIgnoreCase("C:\\DOS;c:\\bin", "C:\\BIN"), 7);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

class FindElement : public testing::TestWithParam<FindCase> {};

TEST_P(FindElement, MatchesWholeElementsOnly)
{
    const FindCase& c = GetParam();
    SimDos dos;
    EXPECT_EQ(findElement(c.text.c_str(), c.pattern.c_str()), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindElement, testing::ValuesIn(std::vector<FindCase>{
    {"the first element", "C:\\DOS;C:\\BIN", "C:\\DOS", 0},
    {"the last element", "C:\\DOS;C:\\BIN", "C:\\BIN", 7},
    {"case ignored", "c:\\dos", "C:\\DOS", 0},
    {"between empty elements", ";C:\\X;", "C:\\X", 1},
    {"the end of a longer element", "C:\\TOOLS\\BIN;C:\\BIN", "\\BIN", -1},
    {"after the start of a longer element", "C:\\BIN\\X;C:\\BIN", "C:\\BIN", 9},
    {"after the end of a longer element", "C:\\TOOLS\\BIN;\\BIN", "\\BIN", 13},
    {"a longer element only", "C:\\DOSX", "C:\\DOS", -1},
    {"a pattern with ; matches adjacent elements", "C:\\A;C:\\B;C:\\C", "C:\\A;C:\\B", 0},
    {"a trailing ; is followed by an element", "C:\\A;C:\\B", "C:\\A;", -1},
    {"the search resumes behind a whole character", sjis("表X;表"), sjis("表"), 4},
    {"an empty value", "", "C:\\X", -1},
}), CaseName());

TEST(FindElementMemory, NeedsNoMemoryForLaterSearches)
{
    SimDos dos;
    dos.failAllocationsAfter(0);  // the first occurrence is no whole element
    EXPECT_EQ(findElement("C:\\BIN\\X;C:\\BIN", "C:\\BIN"), 9);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

struct CutCase {
    const char* why;
    std::string text;
    int start;
    int count;
    std::string after;
};

PRINT_CASE_AS_WHY(CutCase)

class CutElement : public testing::TestWithParam<CutCase> {};

TEST_P(CutElement, RemovesTheElementAndTheSeparatorsBehindIt)
{
    const CutCase& c = GetParam();
    std::string buffer = c.text;
    char* start = &buffer[0] + c.start;
    EXPECT_EQ(cutElement(start, (uint16_t)c.count), start);
    EXPECT_EQ(std::string(buffer.c_str()), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutElement, testing::ValuesIn(std::vector<CutCase>{
    {"the run of ; behind goes", "C:\\A;C:\\B;;;C:\\C", 5, 4, "C:\\A;C:\\C"},
    {"a ; in front stays", "C:\\A;C:\\B;", 5, 4, "C:\\A;"},
    {"trailing ; go", "C:\\B;;C:\\A;;", 0, 4, "C:\\A"},
    {"the only element", "C:\\B", 0, 4, ""},
}), CaseName());

TEST(DropTrailingSeparators, LeavesTheRest)
{
    const char* cases[][2] = {{"A;;", "A"}, {";;", ""}, {";A", ";A"}, {"", ""}};
    for (auto& c : cases) {
        std::string buffer = c[0];
        dropTrailingSeparators(&buffer[0]);
        EXPECT_EQ(std::string(buffer.c_str()), c[1]) << c[0];
    }
}

TEST(InsertFront, MovesTheTargetBehindThePrefix)
{
    const char* cases[][3] = {
        {"C:\\DOS", "C:\\BIN;", "C:\\BIN;C:\\DOS"},
        {"", "C:\\X", "C:\\X"},
        {"abc", "", "abc"},
        {"a", "bcdefgh", "bcdefgha"},  // the prefix is longer than the target
    };
    for (auto& c : cases) {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%s", c[0]);
        EXPECT_EQ(insertFront(buffer, c[1]), buffer);
        EXPECT_EQ(std::string(buffer), c[2]) << c[0] << " " << c[1];
    }
}

TEST(ReportExisting, WritesTheNoticeToStandardOutput)
{
    SimDos dos;
    reportExisting("C:\\BIN");
    EXPECT_EQ(dos.out, asWritten(alreadyExists("C:\\BIN")));
    EXPECT_EQ(dos.err, "");
}

}  // namespace
