#include "fuzz/listmodel.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

}  // namespace

std::string nameOf(const std::string& s) { return s.substr(0, s.find('=')); }

bool sameName(const std::string& a, const std::string& b)
{
    std::string x = nameOf(a), y = nameOf(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (upper(x[i]) != upper(y[i]))
            return false;
    return true;
}

ListModel ListModel::parse(const char* bytes, uint16_t size)
{
    std::string block(bytes, size);
    block += std::string(2, '\0');
    ListModel m;
    m.size = size;
    size_t p = 0;
    while (block[p]) {
        size_t end = block.find('\0', p);
        m.defs.push_back(block.substr(p, end - p));
        p = end + 1;
    }
    m.full = p >= size;
    return m;
}

uint16_t ListModel::freeSpace() const
{
    if (full)
        return 0;
    size_t used = 0;
    for (const std::string& d : defs)
        used += d.size() + 1;
    return (uint16_t)(size - used);
}

int ListModel::find(const std::string& s) const
{
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].find('=') != std::string::npos && sameName(defs[i], s))
            return (int)i;
    return -1;
}

size_t ListModel::offsetOf(int i) const
{
    size_t offset = 0;
    for (int k = 0; k < i; ++k)
        offset += defs[k].size() + 1;
    return offset;
}

uint16_t ListModel::set(const std::string& s)
{
    if (s.empty() || full)
        return freeSpace();
    int old = find(s);
    size_t room = freeSpace() + (old >= 0 ? defs[old].size() + 1 : 0);
    size_t need = s.size() + 1;
    if (need >= room)
        return 0;
    if (old >= 0)
        defs.erase(defs.begin() + old);
    std::string stored = s;
    for (size_t i = 0; i < stored.size() && stored[i] != '='; ++i)
        stored[i] = upper(stored[i]);
    defs.push_back(stored);
    return (uint16_t)(room - need);
}

uint16_t ListModel::remove(const std::string& s)
{
    int i = full ? -1 : find(s);
    if (i >= 0)
        defs.erase(defs.begin() + i);
    return freeSpace();
}
