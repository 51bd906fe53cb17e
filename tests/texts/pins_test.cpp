// The bytes that users and batch files depend on, pinned here apart from
// the data files: every text of both programs, a text of several lines
// (the banner, the helps) a pin per line, as the Shift-JIS bytes the
// programs write, in hex. A text changed in harness/kalvex.json or
// qorin.json fails here until its pin is changed too, on purpose.
//
// Each pin is checked against what the programs compile, the generated
// headers, and with the DOS build also against the bytes of KALVEX.COM and
// QORIN.COM. tests/texts/pinsbite.py sees every pin fail when its line is
// changed by one character, and hold when only other lines change.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/casename.h"
#include "texts/kalvex.h"
#include "texts/qorin.h"
#include "texts/startup.h"

namespace {

namespace k = texts::kalvex;
namespace q = texts::qorin;

enum ProgramFile { kKalvexCom, kQorinCom, kBothComs };

struct Pin {
    std::string why;
    ProgramFile file;
    const char* id;  // the text's id in its data file
    // The text as the program holds it, or one line of it: whole, or the
    // pieces before and after the part it fills in.
    std::vector<std::string> pieces;
    // Its bytes: two hex digits each, one space apart; " | " where the
    // program fills in a part.
    const char* bytes;
};

inline void PrintTo(const Pin& c, std::ostream* os) { *os << shortCaseName(c.why.c_str()); }

// A pin per line of a text of several lines, line n against lines[n], so
// that a changed line fails its own pin and no other. A line without a
// pin, or a pin without a line, stands as a pin that fails.
void addLinePins(std::vector<Pin>& pins, const std::string& what, ProgramFile file, const char* id,
                 const std::string& text, const std::vector<const char*>& lines)
{
    size_t start = 0;
    for (size_t n = 0; start < text.size() || n < lines.size(); ++n) {
        size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        std::string line = start < text.size() ? text.substr(start, end - start) : "";
        pins.push_back({what + ", line " + std::to_string(n + 1), file, id, {line},
                        n < lines.size() ? lines[n] : "(no pin)"});
        start = std::max(start, end);
    }
}

std::vector<Pin> pins()
{
    std::vector<Pin> pins = {
        {"Kalvex's hint at the console", kKalvexCom, "hint", {k::kHint},
         "74 6F 20 67 65 74 20 68 65 6C 70 2C 20 74 79 70 "
         "65 20 27 3F 27 0A"},
        {"Kalvex's prompt", kKalvexCom, "prompt", {k::kPrompt}, "3E"},
        {"Kalvex's pause in a listing", kKalvexCom, "more", {k::kMore},
         "2D 2D 2D 20 6D 6F 72 65 20 2D 2D 2D"},
        {"the end of Kalvex's pause", kKalvexCom, "more-end", {k::kMoreEnd}, "0D 0A"},
        {"Kalvex's unknown option", kKalvexCom, "unknown-option",
         {k::kUnknownOptionHead, k::kUnknownOptionTail},
         "75 6E 6B 6E 6F 77 6E 20 6F 70 74 69 6F 6E 20 3A "
         "20 | 0A"},
        {"Kalvex's trailing -e", kKalvexCom, "trailing-command-missing", {k::kTrailingCommandMissing},
         "74 72 61 69 6C 69 6E 67 20 63 6F 6D 6D 61 6E 64 "
         "20 6D 69 73 73 69 6E 67 2E 0A"},
        {"Kalvex's line too long", kKalvexCom, "line-too-long", {k::kLineTooLong},
         "6C 69 6E 65 20 74 6F 6F 20 6C 6F 6E 67 2C 20 69 "
         "67 6E 6F 72 65 64 2E 0A"},
        {"Kalvex's environment block not found", kKalvexCom, "no-environment", {k::kNoEnvironment},
         "63 61 6E 6E 6F 74 20 61 63 63 65 73 73 20 74 68 "
         "65 20 65 6E 76 69 72 6F 6E 6D 65 6E 74 20 62 6C "
         "6F 63 6B 2E 0A"},
        {"qorin's version line", kQorinCom, "version", {q::kVersion},
         "71 6F 72 69 6E 20 56 65 72 73 69 6F 6E 20 30 2E "
         "31 35 0A"},
        {"qorin's hint", kQorinCom, "hint", {q::kHint},
         "71 6F 72 69 6E 20 2D 3F 20 66 6F 72 20 68 65 6C "
         "70 2E 0A"},
        {"qorin's notice of a pathname there already", kQorinCom, "already-exists",
         {q::kAlreadyExistsHead, q::kAlreadyExistsTail},
         "5B | 5D 20 69 73 20 61 6C 72 65 61 64 79 20 65 78 "
         "69 73 74 2E 0A"},
        {"qorin's abort without PATH", kQorinCom, "no-path", {q::kNoPath},
         "50 41 54 48 8A C2 8B AB 95 CF 90 94 82 AA 82 DD "
         "82 C2 82 A9 82 E8 82 DC 82 B9 82 F1 81 42 8F 88 "
         "97 9D 82 F0 92 86 92 66 82 B5 82 DC 82 B7 81 42 "
         "0A"},
        {"qorin's abort on a PATH too long", kQorinCom, "too-long", {q::kTooLong},
         "50 41 54 48 82 CC 92 B7 82 B3 82 AA 8F 88 97 9D "
         "8C C0 8A 45 82 F0 89 7A 82 A6 82 DC 82 B7 81 42 "
         "8F 88 97 9D 82 F0 92 86 92 66 82 B5 82 DC 82 B7 "
         "81 42 0A"},
        {"qorin's abort on a block too small", kQorinCom, "no-room", {q::kNoRoom},
         "8A C2 8B AB 95 CF 90 94 97 CC 88 E6 82 AA 91 AB "
         "82 E8 82 DC 82 B9 82 F1 81 42 8F 88 97 9D 82 F0 "
         "92 86 92 66 82 B5 82 DC 82 B7 81 42 0A"},
        {"qorin's abort without memory", kQorinCom, "no-memory", {q::kNoMemory},
         "83 81 83 82 83 8A 82 AA 91 AB 82 E8 82 DC 82 B9 "
         "82 F1 81 42 8F 88 97 9D 82 F0 92 86 92 66 82 B5 "
         "82 DC 82 B7 81 42 0A"},
        {"qorin's environment block not found", kQorinCom, "no-environment", {q::kNoEnvironment},
         "8A C2 8B AB 95 CF 90 94 97 CC 88 E6 82 AA 82 DD "
         "82 C2 82 A9 82 E8 82 DC 82 B9 82 F1 81 42 8F 88 "
         "97 9D 82 F0 92 86 92 66 82 B5 82 DC 82 B7 81 42 "
         "0A"},
        {"the refusal of a processor before the 80386", kBothComs, "old-processor",
         {STARTUP_OLD_PROCESSOR},
         "38 30 33 38 36 20 6F 72 20 6C 61 74 65 72 20 70 "
         "72 6F 63 65 73 73 6F 72 20 72 65 71 75 69 72 65 "
         "64 2E 0D 0A"},
    };
    addLinePins(pins, "Kalvex's banner", kKalvexCom, "banner", k::kBanner, {
         // Kalvex version 0.31
         "4B 61 6C 76 65 78 20 56 65 72 2E 30 2E 33 31 0A",
         // This program is a certain ware / a certain tool :-).
         "54 68 69 73 20 70 72 6F 67 72 61 6D 20 69 73 20 "
         "96 5E 82 A4 82 A5 82 A0 81 5E 96 5E 82 C2 81 60 "
         "82 E9 20 3A 2D 29 2E 0A",
    });
    addLinePins(pins, "Kalvex's help", kKalvexCom, "help", k::kHelp, {
         // Kalvex: a tool for handling environment variables
         "4B 61 6C 76 65 78 20 3A 20 8A C2 8B AB 95 CF 90 "
         "94 91 80 8D EC 83 63 81 5B 83 8B 0A",
         // usage
         "8E 67 97 70 96 40 0A",
         // [start-up options]
         "5B 8B 4E 93 AE 83 49 83 76 83 56 83 87 83 93 5D "
         "0A",
         // -root: work on the environment variables of the root shell
         "2D 72 6F 6F 74 09 09 09 3A 20 83 8B 81 5B 83 67 "
         "82 CC 8A C2 8B AB 95 CF 90 94 82 F0 91 CE 8F DB "
         "82 C6 82 B7 82 E9 0A",
         // (when it is not given, those of the parent process)
         "09 09 09 81 69 8E 77 92 E8 82 B5 82 C8 82 A2 8F "
         "EA 8D 87 82 CD 90 65 83 76 83 8D 83 5A 83 58 82 "
         "CC 8A C2 8B AB 95 CF 90 94 82 F0 91 CE 8F DB 81 "
         "6A 0A",
         // -quiet: show no message at all at start-up
         "2D 71 75 69 65 74 09 09 09 3A 20 8B 4E 93 AE 8E "
         "9E 88 EA 90 D8 82 CC 83 81 83 62 83 5A 81 5B 83 "
         "57 82 F0 95 5C 8E A6 82 B5 82 C8 82 A2 0A",
         // -e "command": run in command-line mode
         "2D 65 20 22 83 52 83 7D 83 93 83 68 22 09 09 3A "
         "20 83 52 83 7D 83 93 83 68 83 89 83 43 83 93 83 "
         "82 81 5B 83 68 82 C5 82 CC 8E C0 8D 73 82 F0 8E "
         "77 8E A6 0A",
         // (a blank line)
         "0A",
         // [commands]
         "5B 83 52 83 7D 83 93 83 68 5D 0A",
         // ??: show the contents of all environment variables
         "3F 3F 09 09 09 3A 20 91 53 82 C4 82 CC 8A C2 8B "
         "AB 95 CF 90 94 82 CC 93 E0 97 65 82 F0 95 5C 8E "
         "A6 0A",
         // name?: show the contents of the environment variable
         "8A C2 8B AB 95 CF 90 94 96 BC 3F 09 09 3A 20 8A "
         "C2 8B AB 95 CF 90 94 82 CC 93 E0 97 65 82 F0 95 "
         "5C 8E A6 0A",
         // name=string: set the string as the value of the variable
         "8A C2 8B AB 95 CF 90 94 96 BC 3D 95 B6 8E 9A 97 "
         "F1 09 3A 20 8A C2 8B AB 95 CF 90 94 82 CC 92 6C "
         "82 C6 82 B5 82 C4 95 B6 8E 9A 97 F1 82 F0 90 DD "
         "92 E8 0A",
         // name=: clear what is assigned to the variable
         "8A C2 8B AB 95 CF 90 94 96 BC 3D 09 09 3A 20 8A "
         "C2 8B AB 95 CF 90 94 96 BC 82 C9 8A 84 82 E8 93 "
         "96 82 C4 82 E7 82 EA 82 BD 93 E0 97 65 82 F0 83 "
         "4E 83 8A 83 41 0A",
         // +name=string: insert the string in front of the variable's contents
         "2B 8A C2 8B AB 95 CF 90 94 96 BC 3D 95 B6 8E 9A "
         "97 F1 09 3A 20 8A C2 8B AB 95 CF 90 94 82 CC 93 "
         "E0 97 65 82 CC 8E E8 91 4F 82 C9 95 B6 8E 9A 97 "
         "F1 82 F0 91 7D 93 FC 0A",
         // name+=string: join the string to the end of the variable's contents
         "8A C2 8B AB 95 CF 90 94 96 BC 2B 3D 95 B6 8E 9A "
         "97 F1 09 3A 20 8A C2 8B AB 95 CF 90 94 82 CC 93 "
         "E0 97 65 82 CC 8C E3 82 EB 82 C9 95 B6 8E 9A 97 "
         "F1 82 F0 8C 8B 8D 87 0A",
         // bye: save the environment variables and end
         "62 79 65 09 09 09 3A 20 8A C2 8B AB 95 CF 90 94 "
         "82 F0 83 5A 81 5B 83 75 82 B5 82 C4 8F 49 97 B9 "
         "0A",
         // ^Z: the same as above
         "5E 5A 09 09 09 3A 20 93 AF 8F E3 0A",
         // ^C: end without saving the environment variables
         "5E 43 09 09 09 3A 20 8A C2 8B AB 95 CF 90 94 82 "
         "F0 83 5A 81 5B 83 75 82 B9 82 B8 82 C9 8F 49 97 "
         "B9 0A",
         // q!: end without saving the environment variables
         "71 21 09 09 09 3A 20 8A C2 8B AB 95 CF 90 94 82 "
         "F0 83 5A 81 5B 83 75 82 B9 82 B8 82 C9 8F 49 97 "
         "B9 0A",
         // (a blank line)
         "0A",
    });
    addLinePins(pins, "qorin's help", kQorinCom, "help", q::kHelp, {
         // qorin: adding and deleting PATH elements
         "71 6F 72 69 6E 20 3A 20 50 41 54 48 82 CC 92 C7 "
         "89 C1 81 45 8D ED 8F 9C 0A",
         // [usage]:
         "5B 75 73 61 67 65 5D 3A 0A",
         // qorin [options] [(jobmode | pathname) ...]
         "09 71 6F 72 69 6E 20 5B 6F 70 74 69 6F 6E 73 5D "
         "20 5B 28 6A 6F 62 6D 6F 64 65 20 7C 20 70 61 74 "
         "68 6E 61 6D 65 29 20 2E 2E 2E 5D 0A",
         // [options]:
         "5B 6F 70 74 69 6F 6E 73 5D 3A 0A",
         // -root: work on the environment variables of the root shell
         "09 2D 72 6F 6F 74 09 3A 20 83 8B 81 5B 83 67 82 "
         "CC 8A C2 8B AB 95 CF 90 94 82 F0 91 CE 8F DB 82 "
         "C6 82 B7 82 E9 0A",
         // (when it is not given, those of the parent process)
         "09 09 81 69 8E 77 92 E8 82 B5 82 C8 82 A2 8F EA "
         "8D 87 82 CD 90 65 83 76 83 8D 83 5A 83 58 82 CC "
         "8A C2 8B AB 95 CF 90 94 82 F0 91 CE 8F DB 81 6A "
         "0A",
         // -force: when the pathname is there already, delete it, then add it anyway
         "09 2D 66 6F 72 63 65 09 3A 20 70 61 74 68 6E 61 "
         "6D 65 82 AA 82 B7 82 C5 82 C9 91 B6 8D DD 82 B7 "
         "82 E9 8F EA 8D 87 81 41 8D ED 8F 9C 82 B5 82 C4 "
         "82 A9 82 E7 8B AD 90 A7 92 C7 89 C1 82 B7 82 E9 "
         "0A",
         // (a blank line)
         "0A",
         // [jobmode]:
         "5B 6A 6F 62 6D 6F 64 65 5D 3A 0A",
         // -d: delete the pathnames that follow from PATH
         "09 2D 64 09 3A 20 88 C8 8D 7E 82 CC 70 61 74 68 "
         "6E 61 6D 65 82 F0 50 41 54 48 82 A9 82 E7 8D ED "
         "8F 9C 0A",
         // -a: add the pathnames that follow at the end of PATH
         "09 2D 61 09 3A 20 88 C8 8D 7E 82 CC 70 61 74 68 "
         "6E 61 6D 65 82 F0 50 41 54 48 96 96 94 F6 82 C9 "
         "92 C7 89 C1 0A",
         // -i: add the pathnames that follow at the front of PATH (the default)
         "09 2D 69 09 3A 20 88 C8 8D 7E 82 CC 70 61 74 68 "
         "6E 61 6D 65 82 F0 50 41 54 48 90 E6 93 AA 82 C9 "
         "92 C7 89 C1 28 83 66 83 74 83 48 83 8B 83 67 82 "
         "CC 93 AE 8D EC 29 0A",
         // a job mode holds until another mode is given
         "09 6A 6F 62 6D 6F 64 65 82 CD 91 BC 82 CC 83 82 "
         "81 5B 83 68 82 AA 8E 77 92 E8 82 B3 82 EA 82 E9 "
         "82 DC 82 C5 97 4C 8C F8 0A",
         // (a blank line)
         "0A",
    });
    return pins;
}

std::string hex(const std::vector<std::string>& pieces)
{
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += " |";
        for (unsigned char b : pieces[i]) {
            char digits[4];
            snprintf(digits, sizeof digits, " %02X", b);
            out += digits;
        }
    }
    return out.empty() ? out : out.substr(1);
}

class PinnedText : public testing::TestWithParam<Pin> {};

TEST_P(PinnedText, IsWhatTheProgramsCompile)
{
    EXPECT_EQ(hex(GetParam().pieces), GetParam().bytes);
}

// DOS_PROGRAMS_DIR, the folder of KALVEX.COM and QORIN.COM, is defined where
// the build makes them.
#ifdef DOS_PROGRAMS_DIR
// The pinned bytes as pieces, without the line feed that ends a piece:
// a text that line output ends stands in a program without it.
std::vector<std::string> pinnedPieces(const char* bytes)
{
    std::vector<std::string> pieces(1);
    for (const char* p = bytes; *p;) {
        if (*p == '|') {
            pieces.emplace_back();
            p += 2;
            continue;
        }
        pieces.back() += (char)strtoul(std::string(p, 2).c_str(), nullptr, 16);
        p += p[2] ? 3 : 2;
    }
    for (std::string& piece : pieces)
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
    return pieces;
}

std::string fileBytes(const std::string& name)
{
    std::ifstream in(std::string(DOS_PROGRAMS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(PinnedText, StandsInTheProgramFile)
{
    const Pin& c = GetParam();
    std::vector<std::string> files;
    if (c.file != kQorinCom)
        files.push_back("KALVEX.COM");
    if (c.file != kKalvexCom)
        files.push_back("QORIN.COM");
    for (const std::string& name : files) {
        std::string program = fileBytes(name);
        for (const std::string& piece : pinnedPieces(c.bytes))
            EXPECT_NE(program.find(piece), std::string::npos) << name << ": " << hex({piece});
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Pins, PinnedText, testing::ValuesIn(pins()), CaseName());

// A text added to a data file needs its pin above.
TEST(PinnedTexts, EveryTextHasItsPin)
{
    std::set<std::string> pinned[2];
    for (const Pin& p : pins()) {
        if (p.file != kQorinCom)
            pinned[kKalvexCom].insert(p.id);
        if (p.file != kKalvexCom)
            pinned[kQorinCom].insert(p.id);
    }
    for (const char* id : k::kTextIds)
        EXPECT_TRUE(pinned[kKalvexCom].count(id)) << "Kalvex text " << id << " has no pin";
    for (const char* id : q::kTextIds)
        EXPECT_TRUE(pinned[kQorinCom].count(id)) << "qorin text " << id << " has no pin";
}

}  // namespace
