// Both programs in the user's language: LANG and NLSPATH in the program's
// own environment, the English catalogues as the build writes them, in
// NLSPATH's folder or beside the program. Each run is made without a
// catalogue too: the texts differ, the exit code and what DOS memory
// receives do not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"
#include "tests/casename.h"
#include "tests/textmode.h"
#include "tests/texts/programs.h"
#include "texts/kalvex.h"
#include "texts/qorin.h"

namespace {

namespace k = texts::kalvex;
namespace q = texts::qorin;

// Where the program finds its catalogue, if anywhere.
enum Setting {
    kNoLang,         // LANG unset, the catalogue in NLSPATH's folder
    kNlsPath,        // LANG=EN and NLSPATH as FreeDOS sets them
    kBeside,         // LANG=EN, the catalogue beside the program (as on DOSBox)
    kOtherLanguage,  // LANG=DE: no catalogue of that language
};

struct Machine {
    SimDos dos;
    Arena arena;
    int exitCode;
};

// A run of program from a secondary shell with the parent's definitions.
void runProgram(Machine& r, Program program, std::vector<std::string> args, Setting setting,
                const Defs& parent, bool spoilBlock)
{
    std::string name = nameOf(program);
    ArenaSpec spec;
    spec.root = kRoot;
    spec.secondary = true;
    spec.parent = parent;
    spec.programPath = "C:\\UTIL\\" + name + ".COM";
    spec.own = {"COMSPEC=C:\\COMMAND.COM"};
    if (setting != kNoLang)
        spec.own.push_back(setting == kOtherLanguage ? "LANG=DE" : "LANG=EN");
    if (setting != kBeside)
        spec.own.push_back("NLSPATH=C:\\FDOS\\NLS");
    r.arena = buildArena(r.dos, spec);
    r.dos.addFile(std::string(setting == kBeside ? "C:\\UTIL\\" : "C:\\FDOS\\NLS\\") + name + ".EN",
                  builtCatalogue(program));
    if (spoilBlock)
        r.dos.setMcbSignature((Segment)(r.arena.parentEnv - 1), 0);
    r.exitCode = run(program, args);
}

// A text of the data file as the run writes it: English when the run found
// the English catalogue.
struct Text {
    const char* builtIn;
    const char* english;
};

struct LanguageCase {
    const char* why;
    Program program;
    std::vector<std::string> args;
    Defs parent;
    std::vector<Text> out;  // standard output, text by text
    std::vector<Text> err;  // the error stream
    std::string tail;       // standard output behind the texts
    bool spoilBlock = false;  // the parent's block has no MCB in front
};
PRINT_CASE_AS_WHY(LanguageCase)

std::string written(const std::vector<Text>& texts, bool english)
{
    std::string s;
    for (const Text& t : texts)
        s += english ? t.english : t.builtIn;
    return asWritten(s);
}

class Languages : public testing::TestWithParam<LanguageCase> {};

TEST_P(Languages, SpeakTheCataloguesLanguageAndDoTheSame)
{
    const LanguageCase& c = GetParam();
    Machine without;
    runProgram(without, c.program, c.args, kNoLang, c.parent, c.spoilBlock);
    EXPECT_EQ(without.dos.out, written(c.out, false) + c.tail) << c.why;
    EXPECT_EQ(without.dos.err, written(c.err, false)) << c.why;
    // Without LANG the catalogue is not even looked for.
    EXPECT_TRUE(without.dos.fileCalls.empty()) << c.why;
    EXPECT_EQ(without.dos.liveAllocations(), 0) << c.why;

    for (Setting setting : {kNlsPath, kBeside, kOtherLanguage}) {
        bool english = setting != kOtherLanguage;
        Machine with;
        runProgram(with, c.program, c.args, setting, c.parent, c.spoilBlock);
        EXPECT_EQ(with.dos.out, written(c.out, english) + c.tail) << c.why << " " << setting;
        EXPECT_EQ(with.dos.err, written(c.err, english)) << c.why << " " << setting;
        EXPECT_EQ(with.exitCode, without.exitCode) << c.why << " " << setting;
        // The same writes of DOS memory, byte for byte.
        ASSERT_EQ(with.dos.writes.size(), without.dos.writes.size()) << c.why;
        for (size_t i = 0; i < with.dos.writes.size(); ++i)
            EXPECT_EQ(with.dos.writes[i].address, without.dos.writes[i].address) << c.why;
        EXPECT_EQ(with.dos.bytesAt(with.arena.parentEnv, 0, with.arena.parentBytes),
                  without.dos.bytesAt(without.arena.parentEnv, 0, without.arena.parentBytes))
            << c.why;
        EXPECT_EQ(with.dos.bytesAt(with.arena.rootEnv, 0, with.arena.rootBytes),
                  without.dos.bytesAt(without.arena.rootEnv, 0, without.arena.rootBytes))
            << c.why;
        // The catalogue was read and closed before anything else of the run.
        EXPECT_EQ(with.dos.openHandles(), 0) << c.why;
        size_t fileCalls = with.dos.fileCalls.size();
        ASSERT_GE(with.dos.dosCalls.size(), fileCalls) << c.why;
        for (size_t i = 0; i < fileCalls; ++i)
            EXPECT_EQ(with.dos.dosCalls[i], with.dos.fileCalls[i].function) << c.why << " " << i;
        for (size_t i = fileCalls; i < with.dos.dosCalls.size(); ++i)
            EXPECT_TRUE(with.dos.dosCalls[i] != 0x3D00 && with.dos.dosCalls[i] != 0x3E00) << c.why;
        EXPECT_EQ(with.dos.liveAllocations(), english ? 1 : 0) << c.why;
        releaseCatalogue();
    }
}

const Text kBanner = {k::kBanner, k::english::kBanner};
const Text kKalvexHelp = {k::kHelp, k::english::kHelp};
const Text kTrailing = {k::kTrailingCommandMissing, k::english::kTrailingCommandMissing};
const Text kKalvexNoEnvironment = {k::kNoEnvironment, k::english::kNoEnvironment};
const Text kVersion = {q::kVersion, q::kVersion};
const Text kQorinHelp = {q::kHelp, q::english::kHelp};
const Text kQorinHint = {q::kHint, q::english::kHint};
const Text kNoPath = {q::kNoPath, q::english::kNoPath};
const Text kTooLong = {q::kTooLong, q::english::kTooLong};
const Text kNoRoom = {q::kNoRoom, q::english::kNoRoom};
const Text kQorinNoEnvironment = {q::kNoEnvironment, q::english::kNoEnvironment};

INSTANTIATE_TEST_SUITE_P(
    Runs, Languages,
    testing::Values(
        LanguageCase{"KALVEX -?", kKalvex, {"-?"}, kParent, {kKalvexHelp}, {kBanner}, ""},
        LanguageCase{"KALVEX -e ?", kKalvex, {"-e", "?"}, kParent, {kKalvexHelp}, {}, ""},
        LanguageCase{"KALVEX -e A=1 saves as ever", kKalvex, {"-e", "A=1"}, kParent, {}, {},
                     "A=1\r\n"},
        LanguageCase{"KALVEX -e A=1 -e discards", kKalvex, {"-e", "A=1", "-e"}, kParent, {},
                     {kTrailing}, "A=1\r\n"},
        LanguageCase{"QORIN -?", kQorin, {"-?"}, kParent, {kVersion, kQorinHelp}, {}, ""},
        LanguageCase{"QORIN alone", kQorin, {}, kParent, {kVersion, kQorinHint}, {},
                     "PATH=C:\\DOS\r\n"},
        LanguageCase{"QORIN -a C:\\X saves as ever", kQorin, {"-a", "C:\\X"}, kParent, {kVersion},
                     {}, "PATH=C:\\DOS;C:\\X\r\n"},
        LanguageCase{"QORIN without PATH stops", kQorin, {"C:\\X"}, {"PROMPT=$P$G"}, {kVersion},
                     {kNoPath}, ""},
        LanguageCase{"QORIN over the limit stops", kQorin, {"C:\\" + std::string(600, 'X')},
                     kParent, {kVersion}, {kTooLong}, ""},
        LanguageCase{"QORIN without room stops", kQorin, {"C:\\" + std::string(100, 'X')},
                     kParent, {kVersion}, {kNoRoom}, ""},
        LanguageCase{"KALVEX finds no block", kKalvex, {"-e", "A=1"}, kParent, {},
                     {kKalvexNoEnvironment}, "", true},
        LanguageCase{"QORIN finds no block", kQorin, {"C:\\X"}, kParent, {kVersion},
                     {kQorinNoEnvironment}, "", true}),
    CaseName());

}  // namespace
