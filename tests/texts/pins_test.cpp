// The bytes that users and batch files depend on, pinned here apart from
// the data files: the version lines, the first line of each help, and every
// message a batch file may look for or a user must know, as the Shift-JIS
// bytes the programs write, in hex. A text changed in harness/kalvex.json
// or qorin.json fails here until its pin is changed too, on purpose.
//
// Each pin is checked against what the programs compile, the generated
// headers, and with the DOS build also against the bytes of KALVEX.COM and
// QORIN.COM. tests/texts/pinsbite.py sees every pin fail when its text is
// changed by one character.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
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
    const char* why;
    ProgramFile file;
    // The text as the program holds it: whole, or the pieces before and
    // after the part it fills in.
    std::vector<std::string> pieces;
    // Its bytes: two hex digits each, one space apart; " | " where the
    // program fills in a part.
    const char* bytes;
};
PRINT_CASE_AS_WHY(Pin)

// The first line of text, its line feed included.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

std::vector<Pin> pins()
{
    return {
        {"Kalvex's banner, its version line first", kKalvexCom, {k::kBanner},
         "4B 61 6C 76 65 78 20 56 65 72 2E 30 2E 33 31 0A "
         "54 68 69 73 20 70 72 6F 67 72 61 6D 20 69 73 20 "
         "96 5E 82 A4 82 A5 82 A0 81 5E 96 5E 82 C2 81 60 "
         "82 E9 20 3A 2D 29 2E 0A"},
        {"the first line of Kalvex's help", kKalvexCom, {firstLine(k::kHelp)},
         "4B 61 6C 76 65 78 20 3A 20 8A C2 8B AB 95 CF 90 "
         "94 91 80 8D EC 83 63 81 5B 83 8B 0A"},
        {"Kalvex's hint at the console", kKalvexCom, {k::kHint},
         "74 6F 20 67 65 74 20 68 65 6C 70 2C 20 74 79 70 "
         "65 20 27 3F 27 0A"},
        {"Kalvex's pause in a listing", kKalvexCom, {k::kMore},
         "2D 2D 2D 20 6D 6F 72 65 20 2D 2D 2D"},
        {"Kalvex's unknown option", kKalvexCom, {k::kUnknownOptionHead, k::kUnknownOptionTail},
         "75 6E 6B 6E 6F 77 6E 20 6F 70 74 69 6F 6E 20 3A "
         "20 | 0A"},
        {"Kalvex's trailing -e", kKalvexCom, {k::kTrailingCommandMissing},
         "74 72 61 69 6C 69 6E 67 20 63 6F 6D 6D 61 6E 64 "
         "20 6D 69 73 73 69 6E 67 2E 0A"},
        {"Kalvex's line too long", kKalvexCom, {k::kLineTooLong},
         "6C 69 6E 65 20 74 6F 6F 20 6C 6F 6E 67 2C 20 69 "
         "67 6E 6F 72 65 64 2E 0A"},
        {"Kalvex's environment block not found", kKalvexCom, {k::kNoEnvironment},
         "63 61 6E 6E 6F 74 20 61 63 63 65 73 73 20 74 68 "
         "65 20 65 6E 76 69 72 6F 6E 6D 65 6E 74 20 62 6C "
         "6F 63 6B 2E 0A"},
        {"qorin's version line", kQorinCom, {q::kVersion},
         "71 6F 72 69 6E 20 56 65 72 73 69 6F 6E 20 30 2E "
         "31 35 0A"},
        {"qorin's hint", kQorinCom, {q::kHint},
         "71 6F 72 69 6E 20 2D 3F 20 66 6F 72 20 68 65 6C "
         "70 2E 0A"},
        {"the first line of qorin's help", kQorinCom, {firstLine(q::kHelp)},
         "71 6F 72 69 6E 20 3A 20 50 41 54 48 82 CC 92 C7 "
         "89 C1 81 45 8D ED 8F 9C 0A"},
        {"qorin's notice of a pathname there already", kQorinCom,
         {q::kAlreadyExistsHead, q::kAlreadyExistsTail},
         "5B | 5D 20 69 73 20 61 6C 72 65 61 64 79 20 65 78 "
         "69 73 74 2E 0A"},
        {"qorin's abort without PATH", kQorinCom, {q::kNoPath},
         "50 41 54 48 8A C2 8B AB 95 CF 90 94 82 AA 82 DD "
         "82 C2 82 A9 82 E8 82 DC 82 B9 82 F1 81 42 8F 88 "
         "97 9D 82 F0 92 86 92 66 82 B5 82 DC 82 B7 81 42 "
         "0A"},
        {"qorin's abort on a PATH too long", kQorinCom, {q::kTooLong},
         "50 41 54 48 82 CC 92 B7 82 B3 82 AA 8F 88 97 9D "
         "8C C0 8A 45 82 F0 89 7A 82 A6 82 DC 82 B7 81 42 "
         "8F 88 97 9D 82 F0 92 86 92 66 82 B5 82 DC 82 B7 "
         "81 42 0A"},
        {"qorin's abort on a block too small", kQorinCom, {q::kNoRoom},
         "8A C2 8B AB 95 CF 90 94 97 CC 88 E6 82 AA 91 AB "
         "82 E8 82 DC 82 B9 82 F1 81 42 8F 88 97 9D 82 F0 "
         "92 86 92 66 82 B5 82 DC 82 B7 81 42 0A"},
        {"qorin's abort without memory", kQorinCom, {q::kNoMemory},
         "83 81 83 82 83 8A 82 AA 91 AB 82 E8 82 DC 82 B9 "
         "82 F1 81 42 8F 88 97 9D 82 F0 92 86 92 66 82 B5 "
         "82 DC 82 B7 81 42 0A"},
        {"qorin's environment block not found", kQorinCom, {q::kNoEnvironment},
         "8A C2 8B AB 95 CF 90 94 97 CC 88 E6 82 AA 82 DD "
         "82 C2 82 A9 82 E8 82 DC 82 B9 82 F1 81 42 8F 88 "
         "97 9D 82 F0 92 86 92 66 82 B5 82 DC 82 B7 81 42 "
         "0A"},
        {"the refusal of a processor before the 80386", kBothComs, {STARTUP_OLD_PROCESSOR},
         "38 30 33 38 36 20 6F 72 20 6C 61 74 65 72 20 70 "
         "72 6F 63 65 73 73 6F 72 20 72 65 71 75 69 72 65 "
         "64 2E 0D 0A"},
    };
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

}  // namespace
