// Command-line options of both programs: an argument that begins with "-"
// or "/", the rest compared as a whole, with case.
#ifndef COMMON_OPTIONS_H
#define COMMON_OPTIONS_H

#include "common/bytestrings.h"

// -word or /word.
inline bool isOption(const char* arg, const char* word)
{
    return isSwitchChar(arg[0]) && equals(arg + 1, word);
}

// -h, -H or -?, with "-" or "/", exactly two characters.
inline bool isHelpSwitch(const char* arg)
{
    return isSwitchChar(arg[0]) && (arg[1] == 'h' || arg[1] == 'H' || arg[1] == '?') && !arg[2];
}

#endif
