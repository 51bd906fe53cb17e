// Argument lists for the entry functions, read from a fuzz input.
#ifndef FUZZ_FUZZARGS_H
#define FUZZ_FUZZARGS_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/fuzzinput.h"

// Up to 8 arguments, empty ones included, as the entry functions receive
// them: modifiable strings, each in a heap block of exactly its size so
// that a write past one is caught. original keeps them as they were read.
class ArgList {
public:
    explicit ArgList(FuzzInput& in)
    {
        uint16_t count = in.number(0, 8);
        for (uint16_t i = 0; i < count; ++i) {
            std::string a = in.longText(200);
            original.push_back(a);
            char* copy = static_cast<char*>(malloc(a.size() + 1));
            memcpy(copy, a.c_str(), a.size() + 1);
            args.push_back(copy);
        }
    }
    ~ArgList()
    {
        for (char* a : args)
            free(a);
    }
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;

    char** data() { return args.empty() ? nullptr : args.data(); }
    uint16_t count() const { return (uint16_t)args.size(); }

    // True when some argument was "-word" or "/word" before the run.
    bool hadSwitch(const char* word) const
    {
        for (const std::string& a : original)
            if (!a.empty() && (a[0] == '-' || a[0] == '/') && a.compare(1, std::string::npos, word) == 0)
                return true;
        return false;
    }
    // True when some argument was a help switch: -h, -H or -?, or with "/".
    bool hadHelpSwitch() const
    {
        return hadSwitch("h") || hadSwitch("H") || hadSwitch("?");
    }

    std::vector<std::string> original;

private:
    std::vector<char*> args;
};

#endif
