// Both programs run whole on the simulated DOS, for the tests of their
// texts: their entry functions, the blocks of a run from a secondary shell,
// and the English catalogues that the configure wrote of the data files.
#ifndef TESTS_TEXTS_PROGRAMS_H
#define TESTS_TEXTS_PROGRAMS_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/kalvex.h"
#include "pathedit/qorin.h"

enum Program { kKalvex, kQorin };

using Defs = std::vector<std::string>;

const Defs kRoot = {"PATH=Z:\\", "COMSPEC=Z:\\COMMAND.COM"};
const Defs kParent = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G"};

// The program's file name without its extension, the catalogues' name.
inline std::string nameOf(Program program) { return program == kKalvex ? "KALVEX" : "QORIN"; }

// The program's entry function on the arguments, as the runtime hands them
// over; its exit code.
inline int run(Program program, std::vector<std::string> args)
{
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(&a[0]);
    pointers.push_back(nullptr);
    uint16_t count = (uint16_t)args.size();
    return program == kKalvex ? kalvexMain(pointers.data(), count)
                              : qorinMain(pointers.data(), count);
}

// The English catalogue of the program, as the build writes it.
inline std::string builtCatalogue(Program program)
{
    std::ifstream in(CATALOGUE_DIR "/" + nameOf(program) + ".EN", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

#endif
