#include <gtest/gtest.h>

#include "tests/casename.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "pathedit/cutelement.h"
#include "pathedit/findelement.h"
#include "pathedit/findignorecase.h"
#include "pathedit/insertfront.h"
#include "pathedit/reportexisting.h"
#include "simdos/simdos.h"

namespace {

struct FindCase {
    std::string text;
    std::string pattern;
    int offset;
    const char* why;
};

PRINT_CASE_AS_WHY(FindCase)

class FindIgnoreCase : public testing::TestWithParam<FindCase> {};

TEST_P(FindIgnoreCase, ComparesUpperCasedCopies)
{
    const FindCase& c = GetParam();
    SimDos dos;
    EXPECT_EQ(findIgnoreCase(c.text.c_str(), c.pattern.c_str()), c.offset);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindIgnoreCase, testing::ValuesIn(std::vector<FindCase>{
    {"C:\\DOS;c:\\bin", "C:\\BIN", 7, "the text's letters folded"},
    {"C:\\ＢＩＮ", "c:\\ｂｉｎ", 0, "the pattern's full-width letters folded"},
    {"ヂ", "\x83\x41", -1, "ヂ is not ア: its second byte is no letter"},
    {"表", "\\", -1, "no match inside a double-byte character"},
    {"C:\\DOS", "C:\\BIN", -1, "absent"},
}), CaseName());

TEST(FindIgnoreCaseMemory, ReportsMissingMemoryForEitherCopy)
{
    for (int succeeding = 0; succeeding < 2; ++succeeding) {
        SimDos dos;
        dos.failAllocationsAfter(succeeding);
        EXPECT_EQ(findIgnoreCase("C:\\DOS", "C:\\DOS"), kOutOfMemory) << succeeding;
        EXPECT_EQ(dos.liveAllocations(), 0) << succeeding;
    }
}

class FindElement : public testing::TestWithParam<FindCase> {};

TEST_P(FindElement, MatchesWholeElementsOnly)
{
    const FindCase& c = GetParam();
    SimDos dos;
    EXPECT_EQ(findElement(c.text.c_str(), c.pattern.c_str()), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindElement, testing::ValuesIn(std::vector<FindCase>{
    {"C:\\DOS;C:\\BIN", "C:\\DOS", 0, "the first element"},
    {"C:\\DOS;C:\\BIN", "C:\\BIN", 7, "the last element"},
    {"c:\\dos", "C:\\DOS", 0, "case ignored"},
    {";C:\\X;", "C:\\X", 1, "between empty elements"},
    {"C:\\TOOLS\\BIN;C:\\BIN", "\\BIN", -1, "the end of a longer element"},
    {"C:\\BIN\\X;C:\\BIN", "C:\\BIN", 9, "after the start of a longer element"},
    {"C:\\TOOLS\\BIN;\\BIN", "\\BIN", 13, "after the end of a longer element"},
    {"C:\\DOSX", "C:\\DOS", -1, "a longer element only"},
    {"C:\\A;C:\\B;C:\\C", "C:\\A;C:\\B", 0, "a pattern with ; matches adjacent elements"},
    {"C:\\A;C:\\B", "C:\\A;", -1, "a trailing ; is followed by an element"},
    {"表X;表", "表", 4, "the search resumes behind a whole character"},
    {"", "C:\\X", -1, "an empty value"},
}), CaseName());

TEST(FindElementMemory, PassesOnMissingMemoryOfALaterSearch)
{
    SimDos dos;
    dos.failAllocationsAfter(2);  // the first search succeeds, the second has no memory
    EXPECT_EQ(findElement("C:\\BIN\\X;C:\\BIN", "C:\\BIN"), kOutOfMemory);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

struct CutCase {
    std::string text;
    int start;
    int count;
    std::string after;
    const char* why;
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
    {"C:\\A;C:\\B;;;C:\\C", 5, 4, "C:\\A;C:\\C", "the run of ; behind goes"},
    {"C:\\A;C:\\B;", 5, 4, "C:\\A;", "a ; in front stays"},
    {"C:\\B;;C:\\A;;", 0, 4, "C:\\A", "trailing ; go"},
    {"C:\\B", 0, 4, "", "the only element"},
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
    EXPECT_EQ(dos.out, "[C:\\BIN] is already exist.\r\n");
    EXPECT_EQ(dos.err, "");
}

}  // namespace
