// Runs Kalvex's entry function on the current simulated machine.
#ifndef TESTS_EDITOR_RUN_H
#define TESTS_EDITOR_RUN_H

#include <string>
#include <vector>

#include "editor/kalvex.h"

// The arguments as the runtime hands them over: modifiable strings.
inline int runKalvex(const std::vector<std::string>& args)
{
    std::vector<std::vector<char>> storage;
    for (const std::string& a : args)
        storage.emplace_back(a.c_str(), a.c_str() + a.size() + 1);
    std::vector<char*> pointers;
    for (std::vector<char>& s : storage)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return kalvexMain(pointers.data(), (uint16_t)args.size());
}

#endif
