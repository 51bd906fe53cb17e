#include "common/catalogue.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <functional>
#include <string>
#include <vector>

#include "common/textio.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"

namespace {

// Three sets as a program numbers them: set 1 of two lines (slots 1 and 2,
// slot 3 the spare one), set 2 of one (slot 4), set 3 of one (slot 6).
const uint8_t kSets[] = {1, 4, 6, 8};
const uint8_t kSetCount = 3;

// What each slot holds after the lines were taken: "-" for none.
std::vector<std::string> slots()
{
    std::vector<std::string> held;
    for (uint8_t slot = 1; slot < 8; ++slot) {
        const char* text = catalogueText(slot);
        held.push_back(text ? text : "-");
    }
    return held;
}

struct LinesCase {
    const char* why;
    std::string bytes;
    std::vector<std::string> slots;  // 1 to 7
};
PRINT_CASE_AS_WHY(LinesCase)

// A machine whose catalogue is given back after each test, while the
// machine still stands.
class WithCatalogue {
protected:
    ~WithCatalogue() { releaseCatalogue(); }
    SimDos dos;
};

class CatalogueLines : public WithCatalogue, public testing::TestWithParam<LinesCase> {};

TEST_P(CatalogueLines, FillTheSlotsTheyName)
{
    const LinesCase& c = GetParam();
    std::vector<char> bytes(c.bytes.begin(), c.bytes.end());
    bytes.push_back('?');  // the byte behind them, which the reader may overwrite
    takeCatalogueLines(bytes.data(), (uint16_t)c.bytes.size(), kSets, kSetCount);
    EXPECT_EQ(slots(), c.slots) << c.why;
}

const std::string k4000(4000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueLines,
    testing::Values(
        LinesCase{"one line a text", "1.1:one\n1.2:two\n2.1:three\n3.1:four\n",
                  {"one", "two", "-", "three", "-", "four", "-"}},
        LinesCase{"CR LF, LF, CR alone and no last line end",
                  "1.1:one\r\n1.2:two\n2.1:three\r3.1:four", {"one", "two", "-", "three", "-", "four", "-"}},
        LinesCase{"escapes: line feed, tab, backslash", "1.1:a\\nb\\tc\\\\d\n",
                  {"a\nb\tc\\d", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"any other backslash stands for itself, also at the end",
                  "1.1:C:\\DOS\\X\\\n", {"C:\\DOS\\X\\", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"an escaped backslash before n is no line feed", "1.1:\\\\n\n",
                  {"\\n", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"an empty text is a text", "1.1:\n", {"", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"a colon in the text", "1.1::x:\n", {":x:", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"leading zeros", "01.002:two\n", {"-", "two", "-", "-", "-", "-", "-"}},
        LinesCase{"a later line of the same number wins", "1.1:old\n1.1:new\n",
                  {"new", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"comments and empty lines are passed over", "# 1.1:no\n\n\r\n#\n2.1:yes\n",
                  {"-", "-", "-", "yes", "-", "-", "-"}},
        LinesCase{"lines that are no set.number: are passed over",
                  "1.1 one\n1:one\n1.1;one\n 1.1:one\n.1:one\n1.:one\n1..1:one\nx1.1:one\n",
                  {"-", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"numbers the program does not know",
                  "0.1:a\n1.0:b\n1.3:c\n2.2:d\n4.1:e\n65537.1:f\n1.65537:g\n99999999.1:h\n",
                  {"-", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"a bad line keeps the next one whole", "bad\n1.1:good\n",
                  {"good", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"00h ends the line; what follows is a line of its own",
                  std::string("1.1:ab\0" "1.2:cd\n", 14), {"ab", "cd", "-", "-", "-", "-", "-"}},
        LinesCase{"1Ah ends the line, also on a line of its own at the end",
                  "1.1:ab\x1A" "cd\n2.1:x\n\x1A", {"ab", "-", "-", "x", "-", "-", "-"}},
        LinesCase{"other control bytes end the line too; tabs do not", "1.1:a\tb\x1b[1m\n",
                  {"a\tb", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"bytes 80h and up are text", "1.1:\x95\x5C\x8E\xA6\xFF\n",
                  {"\x95\x5C\x8E\xA6\xFF", "-", "-", "-", "-", "-", "-"}},
        LinesCase{"a text as long as a catalogue", "1.1:" + k4000 + "\n",
                  {k4000, "-", "-", "-", "-", "-", "-"}},
        LinesCase{"nothing at all", "", {"-", "-", "-", "-", "-", "-", "-"}}),
    CaseName());

// --- finding the catalogue ---

const char* const kCatalogue = "1.1:one\r\n2.1:three\r\n";

struct FindCase {
    const char* why;
    std::vector<std::string> own;  // the program's own definitions
    std::string programPath;       // behind them; none when empty
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> opened;  // the names asked for, in order
    bool taken;                       // the catalogue's texts are used
    bool kept = taken;                // its bytes are held for the run
};
PRINT_CASE_AS_WHY(FindCase)

FindCase find(const char* why, std::vector<std::string> own, std::vector<std::string> opened,
              bool taken)
{
    return FindCase{why, own, "C:\\UTIL\\PROG.COM",
                    {{"C:\\NLS\\PROG.EN", kCatalogue}, {"C:\\UTIL\\PROG.EN", kCatalogue}}, opened,
                    taken};
}

class FindingTheCatalogue : public WithCatalogue, public testing::TestWithParam<FindCase> {};

TEST_P(FindingTheCatalogue, AsksForTheFilesInOrder)
{
    const FindCase& c = GetParam();
    ArenaSpec spec;
    spec.root = {"PATH=C:\\DOS"};
    spec.own = c.own;
    spec.programPath = c.programPath;
    Arena a = buildArena(dos, spec);
    for (const auto& f : c.files)
        dos.addFile(f.first, f.second);
    dos.addFolder("C:\\EMPTY");

    loadCatalogue("PROG", kSets, kSetCount);

    EXPECT_EQ(dos.opened(), c.opened) << c.why;
    EXPECT_EQ(catalogueText(1) != nullptr, c.taken) << c.why;
    EXPECT_EQ(dos.liveAllocations(), c.kept ? 1 : 0) << c.why;
    // Each open read-only, each handle read and closed; nothing else of DOS
    // asked for, nothing written, nothing read but the program's own PSP
    // word and environment.
    EXPECT_EQ(dos.openHandles(), 0) << c.why;
    for (uint16_t call : dos.dosCalls)
        EXPECT_TRUE(call == 0x3D00 || call == 0x3F00 || call == 0x3E00) << std::hex << call;
    for (size_t i = 0; i < dos.fileCalls.size(); ++i) {
        const SimDos::FileCall& f = dos.fileCalls[i];
        if (f.function != 0x3D00 || f.error)
            continue;
        ASSERT_LT(i + 2, dos.fileCalls.size() + 0) << c.why;
        EXPECT_EQ(dos.fileCalls[i + 1].function, 0x3F00) << c.why;
        EXPECT_EQ(dos.fileCalls[i + 2].function, 0x3E00) << c.why;
        EXPECT_EQ(dos.fileCalls[i + 2].handle, f.handle) << c.why;
    }
    EXPECT_TRUE(dos.writes.empty()) << c.why;
    EXPECT_TRUE(dos.readOnlyInside({{SimDos::linear(a.programPsp, 0x2C), 2},
                                    {SimDos::linear(a.programEnv, 0), a.programEnvBytes}}))
        << c.why;
}

const std::string k200(200, 'X');
const std::vector<std::string> kNls = {"C:\\NLS\\PROG.EN", "C:\\UTIL\\PROG.EN"};
const std::vector<std::string> kBeside = {"C:\\UTIL\\PROG.EN"};

INSTANTIATE_TEST_SUITE_P(
    Settings, FindingTheCatalogue,
    testing::Values(
        find("without LANG nothing is opened", {"NLSPATH=C:\\NLS"}, {}, false),
        find("NLSPATH's folder first", {"LANG=EN", "NLSPATH=C:\\NLS"}, {"C:\\NLS\\PROG.EN"}, true),
        find("NLSPATH with its final backslash", {"NLSPATH=C:\\NLS\\", "LANG=EN"},
             {"C:\\NLS\\PROG.EN"}, true),
        find("without NLSPATH the program's folder", {"LANG=EN"}, kBeside, true),
        find("the first two letters of LANG, upper-cased", {"LANG=en_US.CP437", "NLSPATH=C:\\NLS"},
             {"C:\\NLS\\PROG.EN"}, true),
        find("a LANG of 200 bytes", {"LANG=EN" + k200}, kBeside, true),
        find("LANG empty", {"LANG="}, {}, false),
        find("LANG of one letter", {"LANG=E"}, {}, false),
        find("LANG that begins with no letter", {"LANG=1E"}, {}, false),
        find("LANG with wildcards", {"LANG=E*"}, {}, false),
        find("LANG of wildcards", {"LANG=??"}, {}, false),
        find("a name that only begins like LANG", {"LANGUAGE=EN", "XLANG=EN"}, {}, false),
        find("lower-case names are other names", {"lang=EN"}, {}, false),
        find("another language, no catalogue", {"LANG=DE", "NLSPATH=C:\\NLS"},
             {"C:\\NLS\\PROG.DE", "C:\\UTIL\\PROG.DE"}, false),
        find("NLSPATH empty", {"LANG=EN", "NLSPATH="}, kBeside, true),
        find("NLSPATH with a wildcard, which DOS refuses", {"LANG=EN", "NLSPATH=C:\\N*"},
             {"C:\\N*\\PROG.EN", "C:\\UTIL\\PROG.EN"}, true),
        find("NLSPATH with a question mark, which DOS refuses", {"LANG=EN", "NLSPATH=C:\\NL?"},
             {"C:\\NL?\\PROG.EN", "C:\\UTIL\\PROG.EN"}, true),
        find("NLSPATH of 200 bytes", {"LANG=EN", "NLSPATH=C:\\" + k200}, kBeside, true),
        find("NLSPATH a drive alone: its current folder", {"LANG=EN", "NLSPATH=D:"},
             {"D:PROG.EN", "C:\\UTIL\\PROG.EN"}, true),
        find("NLSPATH a root", {"LANG=EN", "NLSPATH=D:\\"}, {"D:\\PROG.EN", "C:\\UTIL\\PROG.EN"},
             true),
        find("NLSPATH a folder that is not there", {"LANG=EN", "NLSPATH=C:\\GONE"},
             {"C:\\GONE\\PROG.EN", "C:\\UTIL\\PROG.EN"}, true),
        find("NLSPATH a folder without the catalogue", {"LANG=EN", "NLSPATH=C:\\EMPTY"},
             {"C:\\EMPTY\\PROG.EN", "C:\\UTIL\\PROG.EN"}, true)),
    CaseName());

FindCase files(const char* why, std::vector<std::pair<std::string, std::string>> files,
               std::vector<std::string> opened, bool taken)
{
    return FindCase{why, {"LANG=EN", "NLSPATH=C:\\NLS"}, "C:\\UTIL\\PROG.COM", files, opened, taken};
}

// With "1.1:", CR LF and "2.1:" exactly the limit.
const std::string kLimit(kCatalogueLimit - 10, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, FindingTheCatalogue,
    testing::Values(
        files("an empty file is passed over", {{"C:\\NLS\\PROG.EN", ""}, {"C:\\UTIL\\PROG.EN", kCatalogue}},
              kNls, true),
        files("a file at the limit is used", {{"C:\\NLS\\PROG.EN", "1.1:" + kLimit + "\r\n2.1:"}},
              {"C:\\NLS\\PROG.EN"}, true),
        files("a file over the limit is not used at all",
              {{"C:\\NLS\\PROG.EN", "1.1:" + kLimit + "\r\n2.1:x"}}, kNls, false),
        files("a folder where the file is expected", {{"C:\\NLS\\PROG.EN\\X", ""}}, kNls, false),
        files("the program's folder when NLSPATH's holds none", {{"C:\\UTIL\\PROG.EN", kCatalogue}},
              kNls, true),
        [] {
            FindCase c = files("a file of comments only is the catalogue",
                               {{"C:\\NLS\\PROG.EN", "# nothing\r\n"}, {"C:\\UTIL\\PROG.EN", kCatalogue}},
                               {"C:\\NLS\\PROG.EN"}, false);
            c.kept = true;
            return c;
        }()),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    ProgramPath, FindingTheCatalogue,
    testing::Values(
        FindCase{"a program in the root", {"LANG=EN"}, "A:\\PROG.COM", {{"A:\\PROG.EN", kCatalogue}},
                 {"A:\\PROG.EN"}, true},
        FindCase{"no path behind the environment: NLSPATH alone", {"LANG=EN"}, "", {}, {}, false},
        FindCase{"a folder of double-byte characters", {"LANG=JA"}, "C:\\\x95\x5C\\PROG.COM",
                 {{"C:\\\x95\x5C\\PROG.JA", kCatalogue}}, {"C:\\\x95\x5C\\PROG.JA"}, true}),
    CaseName());

// The environment's list stands alone, without the count and path of DOS 3.
TEST(FindingTheCatalogue, NeedsNoProgramPath)
{
    SimDos dos;
    ArenaSpec spec;
    spec.own = {"LANG=EN", "NLSPATH=C:\\NLS"};
    buildArena(dos, spec);
    dos.addFile("C:\\NLS\\PROG.EN", kCatalogue);
    loadCatalogue("PROG", kSets, kSetCount);
    EXPECT_STREQ(catalogueText(4), "three");
    releaseCatalogue();
    EXPECT_EQ(catalogueText(4), nullptr);
    EXPECT_EQ(dos.liveAllocations(), 0);
}

struct FaultCase {
    const char* why;
    std::function<void(SimDos&)> fault;
    std::vector<std::string> opened;
};
PRINT_CASE_AS_WHY(FaultCase)

class CatalogueFaults : public testing::TestWithParam<FaultCase> {};

// DOS refuses, or the machine has no memory left: the built-in texts, no
// handle left open, nothing kept.
TEST_P(CatalogueFaults, LeaveTheBuiltInTexts)
{
    const FaultCase& c = GetParam();
    SimDos dos;
    ArenaSpec spec;
    spec.own = {"LANG=EN", "NLSPATH=C:\\NLS"};
    spec.programPath = "C:\\UTIL\\PROG.COM";
    buildArena(dos, spec);
    c.fault(dos);
    loadCatalogue("PROG", kSets, kSetCount);
    EXPECT_EQ(dos.opened(), c.opened) << c.why;
    EXPECT_EQ(catalogueText(1), nullptr) << c.why;
    EXPECT_EQ(dos.openHandles(), 0) << c.why;
    EXPECT_EQ(dos.liveAllocations(), 0) << c.why;
    releaseCatalogue();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueFaults,
    testing::Values(
        FaultCase{"no memory for the catalogue: nothing is opened",
                  [](SimDos& d) {
                      d.addFile("C:\\NLS\\PROG.EN", kCatalogue);
                      d.failAllocationsAfter(0);
                  },
                  {}},
        FaultCase{"no handle left", [](SimDos& d) {
                      d.addFile("C:\\NLS\\PROG.EN", kCatalogue);
                      d.setFreeHandles(0);
                  },
                  kNls},
        FaultCase{"a read that fails", [](SimDos& d) {
                      d.addFile("C:\\NLS\\PROG.EN", kCatalogue, false);
                      d.addFile("C:\\UTIL\\PROG.EN", kCatalogue, false);
                  },
                  kNls},
        FaultCase{"no environment at all", [](SimDos& d) {
                      d.addFile("C:\\NLS\\PROG.EN", kCatalogue);
                      d.setPspEnvironment(d.currentPsp(), 0);
                  },
                  {}}),
    CaseName());

// A catalogue's line stands for a line of the built-in text; the rest of
// the text, and every text of slot 0, goes out as built in.
TEST(CatalogueTexts, ReplaceTheLinesOfTheirSlots)
{
    SimDos dos;
    std::string bytes = "1.1:first\\nline\n1.2:second\n2.1:other\n";
    takeCatalogueLines(&bytes[0], (uint16_t)bytes.size() - 1, kSets, kSetCount);
    writeString("A\nB\n", 1);  // set 1, both lines
    writeError("C\nD\nE", 1);  // a third line has the spare slot: built in
    writeLine("F", 4);
    writeLine("G\nH", 0);
    writeString("I\r\nJ", 4);  // a CR LF in the text ends no line
    EXPECT_EQ(dos.out, "first\r\nline\r\nsecond\r\nother\r\nG\r\nH\r\nother");
    EXPECT_EQ(dos.err, "first\r\nline\r\nsecond\r\nE");
    releaseCatalogue();
}

}  // namespace
