// Each text of the data files, written by the program itself on the
// simulated DOS: one run per text, whole streams and the exit code compared,
// once as built in and once with the English catalogue the build writes.
// A text changed in the data file fails here until the program follows.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/catalogue.h"

#include "simdos/arena.h"
#include "simdos/simdos.h"
#include "tests/casename.h"
#include "tests/shiftjis.h"
#include "tests/textmode.h"
#include "tests/texts/programs.h"
#include "texts/kalvex.h"
#include "texts/qorin.h"

namespace {

namespace k = texts::kalvex;
namespace q = texts::qorin;

// n short definitions: they fit into the secondary shell's small block.
Defs manyDefinitions(int n)
{
    Defs defs;
    for (int i = 0; i < n; ++i)
        defs.push_back("V" + std::to_string(i) + "=x");
    return defs;
}

// The definitions as a listing writes them.
std::string listing(const Defs& defs)
{
    std::string s;
    for (const std::string& d : defs)
        s += d + "\r\n";
    return s;
}

struct TextCase {
    const char* why;
    Program program;
    std::vector<const char*> ids;  // the texts this run writes
    std::vector<std::string> args;
    std::function<void(SimDos&)> setUp;  // input, console, faults
    Defs parent;  // the parent's definitions; the parent is a secondary shell
    std::string out;
    std::string err;
    int exitCode;
    bool english;  // LANG=EN, the English catalogue in NLSPATH's folder
};
PRINT_CASE_AS_WHY(TextCase)

void nothing(SimDos&) {}

const std::string kVersion = asWritten(q::kVersion);

// The runs, with the texts built in or, in English, as the English
// catalogue makes the program write them: T(k::kHelp, k::english::kHelp).
// In English the catalogue takes the first allocation of a run.
std::vector<TextCase> runs(bool english)
{
    auto T = [english](const char* builtIn, const char* inEnglish) {
        return std::string(english ? inEnglish : builtIn);
    };
    int first = english ? 1 : 0;
    const std::string version = kVersion;
    std::vector<TextCase> all = {
        {"Kalvex help switch", kKalvex, {"banner", "help"}, {"A=1", "-?"}, nothing, kParent,
         asWritten(T(k::kHelp, k::english::kHelp)), asWritten(T(k::kBanner, k::english::kBanner)), 1,
         english},
        {"Kalvex help command", kKalvex, {"help"}, {"-e", "?"}, nothing, kParent,
         asWritten(T(k::kHelp, k::english::kHelp)), "", 0, english},
        {"Kalvex at the console", kKalvex, {"hint", "prompt"}, {},
         [](SimDos& d) { d.setConsole(true); d.setInput("bye\r\n"); }, kParent,
         asWritten(T(k::kHint, k::english::kHint) + k::kPrompt), "", 0, english},
        {"Kalvex listing pauses", kKalvex, {"more", "more-end"}, {"-e", "??"},
         [](SimDos& d) { d.setConsole(true); d.queueKeys(" "); }, manyDefinitions(20),
         listing(manyDefinitions(20)), asWritten(T(k::kMore, k::english::kMore) + k::kMoreEnd), 0,
         english},
        {"Kalvex unknown option", kKalvex, {"unknown-option"}, {"-x", "-e", "A="}, nothing, kParent,
         "", asWritten(std::string(k::kUnknownOptionHead) + "-x" + k::kUnknownOptionTail), 0, english},
        {"Kalvex trailing -e", kKalvex, {"trailing-command-missing"}, {"-e"}, nothing, kParent, "",
         asWritten(T(k::kTrailingCommandMissing, k::english::kTrailingCommandMissing)), 1, english},
        {"Kalvex line too long", kKalvex, {"line-too-long"}, {},
         [](SimDos& d) { d.setInput(std::string(600, 'A') + "\n"); }, kParent, "",
         asWritten(T(k::kLineTooLong, k::english::kLineTooLong)), 0, english},
        {"Kalvex no environment", kKalvex, {"no-environment"}, {"-e", "A=1"},
         [first](SimDos& d) { d.failAllocationsAfter(first); }, kParent, "",
         asWritten(T(k::kNoEnvironment, k::english::kNoEnvironment)), 2, english},
        {"qorin without arguments", kQorin, {"version", "hint"}, {}, nothing, kParent,
         version + asWritten(T(q::kHint, q::english::kHint)) + "PATH=C:\\DOS\r\n", "", 1, english},
        {"qorin help switch", kQorin, {"help"}, {"C:\\X", "/?"}, nothing, kParent,
         version + asWritten(T(q::kHelp, q::english::kHelp)), "", 1, english},
        {"qorin duplicate", kQorin, {"already-exists"}, {"c:\\dos"}, nothing, kParent,
         version + asWritten(q::kAlreadyExistsHead + std::string("C:\\DOS") + q::kAlreadyExistsTail) +
             "PATH=C:\\DOS\r\n",
         "", 0, english},
        {"qorin no PATH", kQorin, {"no-path"}, {"C:\\X"}, nothing, {"PROMPT=$P$G"}, version,
         asWritten(T(q::kNoPath, q::english::kNoPath)), 0, english},
        {"qorin too long", kQorin, {"too-long"}, {"C:\\" + std::string(600, 'X')}, nothing, kParent,
         version, asWritten(T(q::kTooLong, q::english::kTooLong)), 0, english},
        {"qorin no room", kQorin, {"no-room"}, {"C:\\" + std::string(100, 'X')}, nothing, kParent,
         version, asWritten(T(q::kNoRoom, q::english::kNoRoom)), 0, english},
        {"qorin no memory", kQorin, {"no-memory"}, {"C:\\X"},
         [first](SimDos& d) { d.failAllocationsAfter(first + 2); }, kParent, version,
         asWritten(T(q::kNoMemory, q::english::kNoMemory)), 0, english},
        {"qorin no environment", kQorin, {"no-environment"}, {"C:\\X"},
         [first](SimDos& d) { d.failAllocationsAfter(first); }, kParent, version,
         asWritten(T(q::kNoEnvironment, q::english::kNoEnvironment)), 2, english},
    };
    return all;
}

// Every run as built in, then every run in English.
std::vector<TextCase> cases()
{
    std::vector<TextCase> all = runs(false);
    for (TextCase c : runs(true)) {
        static std::deque<std::string> names;  // keeps its strings where they are
        names.push_back(std::string(c.why) + " in English");
        c.why = names.back().c_str();
        all.push_back(c);
    }
    return all;
}

class ProgramText : public testing::TestWithParam<TextCase> {};

TEST_P(ProgramText, IsWhatTheProgramWrites)
{
    const TextCase& c = GetParam();
    SimDos dos;
    ArenaSpec spec;
    spec.root = kRoot;
    spec.secondary = true;
    spec.parent = c.parent;
    if (c.english) {
        spec.own = {"LANG=EN", "NLSPATH=C:\\NLS"};
        dos.addFile("C:\\NLS\\" + nameOf(c.program) + ".EN", builtCatalogue(c.program));
    }
    buildArena(dos, spec);
    c.setUp(dos);
    EXPECT_EQ(run(c.program, c.args), c.exitCode);
    EXPECT_EQ(dos.out, c.out);
    EXPECT_EQ(dos.err, c.err);
    releaseCatalogue();
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramText, testing::ValuesIn(cases()), CaseName());

// True when s is Shift-JIS (code page 932) as a DOS shows it: each byte
// below 80h and each half-width katakana (A1h-DFh) alone, every other
// byte the lead of a double-byte character (81h-9Fh or E0h-FCh) with its
// trail (40h-7Eh or 80h-FCh). 80h, A0h and FDh-FFh are no character.
bool isShiftJis(const std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        uint8_t b = (uint8_t)s[i];
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF))
            continue;
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) || i + 1 == s.size())
            return false;
        uint8_t trail = (uint8_t)s[++i];
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
            return false;
    }
    return true;
}

TEST(ProgramTexts, AreShiftJisBytes)
{
    for (const TextCase& c : cases()) {
        EXPECT_TRUE(isShiftJis(c.out)) << c.why;
        EXPECT_TRUE(isShiftJis(c.err)) << c.why;
        // The English catalogue is ASCII.
        for (char b : c.english ? c.out + c.err : std::string())
            EXPECT_LT((uint8_t)b, 0x80) << c.why;
    }
}

// The checker itself: what Shift-JIS allows, and what it does not.
TEST(ProgramTexts, ShiftJisIsWhatShiftJisAllows)
{
    struct {
        const char* why;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"ASCII", "PATH=C:\\DOS\r\n", true},
        {"kanji", sjis("環境変数"), true},
        {"a half-width katakana alone", sjis("ｱ"), true},
        {"the first and the last half-width katakana", "\xA1\xDF", true},
        {"the first and the last lead byte, each with a trail", "\x81\x40\xFC\xFC", true},
        {"80h alone", "\x80", false},
        {"A0h alone", "\xA0", false},
        {"FDh alone", "\xFD", false},
        {"a lead byte at the end", "A\x8A", false},
        {"a lead byte before a control byte", "\x8A\x0A", false},
        {"a lead byte before 7Fh", "\x8A\x7F", false},
        {"UTF-8 of an ideographic comma: E3 80 81, a lead byte last", "\xE3\x80\x81", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isShiftJis(c.bytes), c.valid) << c.why;
}

// A text added to a data file needs a run above that shows it.
TEST(ProgramTexts, EveryTextHasARun)
{
    std::set<std::string> shown[2];
    for (const TextCase& c : cases())
        shown[c.program].insert(c.ids.begin(), c.ids.end());
    for (const char* id : k::kTextIds)
        EXPECT_TRUE(shown[kKalvex].count(id)) << "Kalvex text " << id << " has no run";
    for (const char* id : q::kTextIds)
        EXPECT_TRUE(shown[kQorin].count(id)) << "qorin text " << id << " has no run";
}

}  // namespace
