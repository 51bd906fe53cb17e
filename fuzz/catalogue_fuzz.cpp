// The catalogue reader on random settings and files: LANG and NLSPATH of
// random bytes and lengths in the program's own environment, a program path
// or none, catalogues of random lines in NLSPATH's folder and beside the
// program, some of them empty, over the limit, unreadable or folders, no
// handle or no memory left. It ends; it asks DOS only to open read-only,
// read and close, every handle it opened closed again; it writes no byte of
// DOS memory and reads only its own environment; it opens only names that
// fit a DOS path and end in the program's name and LL; and the texts it
// takes are exactly those of the lines that a plain reading of the format
// finds, each a string inside the catalogue's bytes.
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "fuzz/check.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/machine.h"
#include "simdos/arena.h"

namespace {

// Two sets of two lines and one of one; set 2 left out.
const uint8_t kSets[] = {1, 4, 4, 6, 9};
const uint8_t kSetCount = 4;

const char* const kFolders[] = {"C:\\NLS", "C:\\NLS\\", "C:", "C:\\", "", "C:\\N*", "C:\\UTIL"};
const char* const kLanguages[] = {"EN", "en", "E", "", "EN_US", "1E", "??", "JA"};

std::string pick(FuzzInput& in, const char* const* choices, size_t count)
{
    return choices[in.number(0, (uint16_t)(count - 1))];
}

// A decimal number of any length, leading zeros and all; over 999 it is
// one no set holds.
unsigned long valueOf(const std::string& digits)
{
    unsigned long n = 0;
    for (char d : digits)
        n = n > 999 ? n : n * 10 + (unsigned long)(d - '0');
    return n;
}

// The texts of a catalogue's bytes as the format reads them: lines end at
// a control byte other than the tab; "set.number:text" with a number the
// sets know; \n, \t and \\ in the text; the later of two lines wins.
std::map<int, std::string> expectedTexts(const std::string& bytes)
{
    std::map<int, std::string> texts;
    size_t p = 0;
    while (p < bytes.size()) {
        size_t end = p;
        while (end < bytes.size() && (bytes[end] == '\t' || (uint8_t)bytes[end] >= ' '))
            ++end;
        std::string line = bytes.substr(p, end - p);
        p = end + 1;
        size_t dot = line.find_first_not_of("0123456789");
        if (dot == 0 || dot == std::string::npos || line[dot] != '.')
            continue;
        size_t colon = line.find_first_not_of("0123456789", dot + 1);
        if (colon == dot + 1 || colon == std::string::npos || line[colon] != ':')
            continue;
        unsigned long set = valueOf(line.substr(0, dot));
        unsigned long number = valueOf(line.substr(dot + 1, colon - dot - 1));
        if (set < 1 || set > kSetCount || number < 1 || number >= (unsigned long)(kSets[set] - kSets[set - 1]))
            continue;
        std::string text;
        for (size_t i = colon + 1; i < line.size(); ++i) {
            char c = line[i];
            char next = i + 1 < line.size() ? line[i + 1] : 0;
            if (c == '\\' && (next == 'n' || next == 't' || next == '\\')) {
                text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
                ++i;
            } else {
                text += c;
            }
        }
        texts[kSets[set - 1] + (int)number - 1] = text;
    }
    return texts;
}

// Random catalogue bytes: lines of set.number:text, comments, noise.
std::string randomCatalogue(FuzzInput& in)
{
    if (in.number(0, 7) == 0)
        return std::string(in.number(0, 1) ? kCatalogueLimit + 1 : kCatalogueLimit, '\n');
    std::string bytes;
    static const char* const kEnds[] = {"\r\n", "\n", "\r", ""};
    uint16_t lines = in.number(0, 12);
    for (uint16_t i = 0; i < lines; ++i) {
        switch (in.number(0, 3)) {
        case 0: bytes += "#"; break;
        case 1: break;
        default:
            bytes += std::to_string(in.number(0, 5)) + "." + std::to_string(in.number(0, 4)) + ":";
        }
        bytes += in.longText(300);
        uint16_t end = in.number(0, 4);
        bytes += end == 4 ? std::string(1, '\0') : std::string(kEnds[end]);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SimDos& dos = freshMachine();
    ArenaSpec spec;
    spec.root = {"PATH=C:\\DOS"};
    spec.own.clear();
    std::string language = in.flag() ? in.text(300) : pick(in, kLanguages, 8);
    std::string folder = in.flag() ? in.longText(250) : pick(in, kFolders, 7);
    switch (in.number(0, 3)) {
    case 0: spec.own.push_back("LANG=" + language); break;
    case 1: spec.own.push_back("NLSPATH=" + folder); spec.own.push_back("LANG=" + language); break;
    case 2: spec.own.push_back("LANG=" + language); spec.own.push_back("NLSPATH=" + folder); break;
    default: spec.own.push_back("NLSPATH=" + folder); break;
    }
    if (in.flag())
        spec.programPath = in.flag() ? "C:\\UTIL\\PROG.COM" : in.longText(200);
    Arena a = buildArena(dos, spec);

    // The catalogue of the language the program reads LANG as, where it
    // looks; now and then a folder in its place, or an unreadable one.
    std::string ll = language.size() >= 2 ? language.substr(0, 2) : "EN";
    for (char& c : ll)
        c = (char)(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    std::map<std::string, std::string> files;  // by the path DOS compares
    for (const char* where : {"C:\\NLS\\", "C:\\UTIL\\"}) {
        std::string path = where + ("PROG." + ll);
        std::string bytes = randomCatalogue(in);
        switch (in.number(0, 7)) {
        case 0: break;
        case 1: dos.addFolder(path); break;
        case 2: dos.addFile(path, bytes, false); break;
        default: dos.addFile(path, bytes); files[path] = bytes; break;
        }
    }
    if (in.number(0, 15) == 0)
        dos.setFreeHandles(0);
    if (in.number(0, 15) == 0)
        dos.failAllocationsAfter(0);

    loadCatalogue("PROG", kSets, kSetCount);
    dos.failAllocationsAfter(-1);

    CHECK(dos.openHandles() == 0);
    CHECK(dos.writes.empty());
    CHECK(dos.readOnlyInside({{SimDos::linear(a.programPsp, 0x2C), 2},
                              {SimDos::linear(a.programEnv, 0), a.programEnvBytes}}));
    for (uint16_t call : dos.dosCalls)
        CHECK(call == 0x3D00 || call == 0x3F00 || call == 0x3E00);
    std::vector<std::string> names = dos.opened();
    CHECK(names.size() <= 2);
    for (const std::string& name : names) {
        CHECK(name.size() < 128);
        CHECK(name.size() >= 7 && name.compare(name.size() - 7, 5, "PROG.") == 0);
        std::string end = name.substr(name.size() - 2);
        CHECK(end[0] >= 'A' && end[0] <= 'Z' && end[1] >= 'A' && end[1] <= 'Z');
    }
    // The texts are those of the first catalogue read whole, if any.
    std::map<int, std::string> expected;
    for (size_t i = 0; i < dos.fileCalls.size(); ++i) {
        const SimDos::FileCall& open = dos.fileCalls[i];
        if (open.function != 0x3D00 || open.error)
            continue;
        CHECK(i + 2 < dos.fileCalls.size() && dos.fileCalls[i + 2].function == 0x3E00);
        std::string path = open.name;
        for (char& c : path)
            c = (char)(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        const std::string& bytes = files[path];
        if (!dos.fileCalls[i + 1].error && !bytes.empty() && bytes.size() <= kCatalogueLimit) {
            expected = expectedTexts(bytes);
            break;
        }
    }
    for (int slot = 0; slot < kCatalogueSlots; ++slot) {
        const char* text = catalogueText((uint8_t)slot);
        std::map<int, std::string>::const_iterator e = expected.find(slot);
        CHECK((text != nullptr) == (e != expected.end()));
        if (text)
            CHECK(e->second == text);
    }
    releaseCatalogue();
    CHECK(dos.liveAllocations() == 0);
    return 0;
}
