// The tests' own walk of a definition list, apart from the code's: the
// definitions from first up to the empty string, in list order.
#ifndef TESTS_DEFINITIONS_H
#define TESTS_DEFINITIONS_H

#include <string>
#include <vector>

#include "envaccess/envblock.h"

inline std::vector<std::string> definitionsOf(const char* first)
{
    std::vector<std::string> defs;
    for (std::string d = first; !d.empty(); d = first) {
        defs.push_back(d);
        first += d.size() + 1;
    }
    return defs;
}

// The definitions of the block's copy.
inline std::vector<std::string> definitionsOf(const EnvBlock& block)
{
    return definitionsOf(block.entries());
}

#endif
