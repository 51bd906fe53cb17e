// An independent model of an environment block's definition list, kept as a
// vector of strings, for the fuzz targets to hold the real block against.
//
// A block of `size` bytes holds definitions, each ended by a zero byte, and
// then an empty string; the rest is free space. A copy in which no empty
// string lies inside the block is "full": its definitions can be looked up
// but nothing is stored or removed.
#ifndef FUZZ_LISTMODEL_H
#define FUZZ_LISTMODEL_H

#include <stdint.h>

#include <string>
#include <vector>

struct ListModel {
    uint16_t size = 0;
    bool full = true;
    std::vector<std::string> defs;

    // The list as a walk over `size` bytes sees it; two zero bytes are
    // taken to follow the block, as they guard the end of the real copy.
    static ListModel parse(const char* bytes, uint16_t size);

    uint16_t freeSpace() const;
    // The index of the first definition of the name of s, or -1.
    int find(const std::string& s) const;
    // Byte offset of definition i inside the block.
    size_t offsetOf(int i) const;
    uint16_t set(const std::string& s);
    uint16_t remove(const std::string& s);

    bool operator==(const ListModel& o) const
    {
        return size == o.size && full == o.full && defs == o.defs;
    }
};

// The part of s before its first "=", or all of s.
std::string nameOf(const std::string& s);
// True when the names of a and b are equal with a-z and A-Z folded.
bool sameName(const std::string& a, const std::string& b);

#endif
